#include "DataSet.h"
#include "DelimitedWriter.h"
#include "ExportTestSupport.h"
#include "JsonInput.h"
#include "XmlElement.h"
#include "XmlWriter.h"

#include <Cp1250.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The delimited and the XML writer encode many characters of a value at once: every character
// that takes more than a copy (a separator, a line break, markup, a control character, a letter
// beyond ASCII, one the code page lacks, a surrogate pair) is placed at every position of values
// of every length up to a few blocks, after ASCII and after a letter that takes two bytes in
// UTF-8, stored both as one-byte and as two-byte text. Each file is checked byte for byte against
// what the writer's rules make of the values, built with plain string operations.
class TestExportCharacters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void delimited_data();
    void delimited();
    void xml();

private:
    QTemporaryDir m_dir;
    QString m_file;
    QStringList m_values;
};

namespace {

const QStringList Placed = {QStringLiteral("|"),    QStringLiteral("\n"),         QStringLiteral("\r"),
                            QStringLiteral("\r\n"), QStringLiteral("<"),          QStringLiteral("&"),
                            QStringLiteral(">"),    QStringLiteral("\t"),         QStringLiteral("\x01"),
                            QStringLiteral("ä"),    QStringLiteral("š"),          QStringLiteral("€"),
                            QStringLiteral("Ω"),    QStringLiteral("\U0001F600"), QStringLiteral(" ")};

/// The rows' values: one of Placed at each position of an ASCII run of each length, after
/// nothing or after "ľ".
QStringList values()
{
    const QString run = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QStringList values;
    for (const QString& lead : {QString(), QStringLiteral("ľ")}) {
        for (const QString& placed : Placed) {
            for (int length = 0; length <= 20; ++length) {
                for (int at = 0; at <= length; ++at)
                    values << lead + run.left(at) + placed + run.mid(at, length - at);
            }
        }
    }
    return values;
}

QByteArray delimitedValue(const QString& value, char separator)
{
    QByteArray bytes = Cp1250::encode(value);
    bytes.replace(separator, '_');
    bytes.replace('\n', "");
    bytes.replace('\r', "");
    return bytes;
}

QByteArray xmlElement(const QByteArray& name, QString value)
{
    if (value.trimmed().isEmpty())
        return "    <" + name + "/>\r\n";
    value.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    value.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    value.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    value.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("\r\n"));
    value.replace(QChar(0x01), QChar(0xFFFD));
    return "    <" + name + '>' + value.toUtf8() + "</" + name + ">\r\n";
}

} // namespace

void TestExportCharacters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_values = values();
    QJsonArray rows;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        rows.append(QJsonArray{i + 1, m_values.at(i), m_values.at(i)});
    const QJsonObject table{{QStringLiteral("name"), QStringLiteral("Polohy")},
                            {QStringLiteral("columns"),
                             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Id")},
                                                    {QStringLiteral("type"), QStringLiteral("long")}},
                                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Kratky")},
                                                    {QStringLiteral("type"), QStringLiteral("text")},
                                                    {QStringLiteral("size"), 255}},
                                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Dlhy")},
                                                    {QStringLiteral("type"), QStringLiteral("memo")}}}},
                            {QStringLiteral("rows"), rows}};
    m_file = m_dir.filePath(QStringLiteral("polohy.mdb"));
    jsonspec::write(QJsonDocument(QJsonObject{{QStringLiteral("tables"), QJsonArray{table}}}).toJson(),
                    QStringLiteral("polohy"), m_file);
}

void TestExportCharacters::delimited_data()
{
    QTest::addColumn<char>("separator");
    QTest::newRow("pipe") << '|';
    // A separator from the upper half of the code page (š).
    QTest::newRow("upper half") << '\x9A';
}

void TestExportCharacters::delimited()
{
    QFETCH(char, separator);
    OpenTable table(QStringLiteral("Polohy"), m_file);
    DataSet& dataSet = table.dataSet();

    QByteArray expected;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const QByteArray value = delimitedValue(m_values.at(i), separator);
        expected += QByteArray::number(i + 1) + separator + value + separator + value + "\r\n";
    }
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    DelimitedWriter writer(dataSet, false, false, separator);
    QVERIFY(writer.write(file));
    const QList<QByteArray> lines = file.data().split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    QCOMPARE(lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), expectedLines.at(i));
}

void TestExportCharacters::xml()
{
    OpenTable table(QStringLiteral("Polohy"), m_file);
    DataSet& dataSet = table.dataSet();

    QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<data>\r\n";
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        expected += "  <zaznam>\r\n    <Id>" + QByteArray::number(i + 1) + "</Id>\r\n" +
                    xmlElement("Kratky", m_values.at(i)) + xmlElement("Dlhy", m_values.at(i)) +
                    "  </zaznam>\r\n";
    }
    expected += "</data>\r\n";
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    XmlWriter writer(dataSet, XmlElement(QStringLiteral("data")));
    QVERIFY(writer.write(file));
    const QList<QByteArray> records = file.data().split('z');
    const QList<QByteArray> expectedRecords = expected.split('z');
    QCOMPARE(records.size(), expectedRecords.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        QCOMPARE(records.at(i), expectedRecords.at(i));
}

QTEST_GUILESS_MAIN(TestExportCharacters)
#include "TestExportCharacters.moc"
