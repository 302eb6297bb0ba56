#include "DataSet.h"
#include "DataSetWalk.h"
#include "Database.h"
#include "DelimitedWriter.h"
#include "JsonInput.h"
#include "XmlElement.h"
#include "XmlWriter.h"

#include <Cp1250.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The delimited and the XML writer read their records in batches: every record is written once,
// in the data set's order, whatever order the data set has, however many records it holds and
// however long a value is. Checked against the data set's own value texts, record by record.
class TestExportBatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRecordOnceInOrder_data();
    void everyRecordOnceInOrder();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

namespace {

constexpr int Batch = DataSetWalk::BatchRecords;
/// Not a multiple of a batch: the last batch is a short one.
constexpr int Rows = 2 * Batch + 37;
/// Every so many rows a memo longer than a page.
constexpr int LongEvery = 1000;

/// The texts a writer takes, record by record, as the data set gives them one at a time.
QList<QStringList> expectedTexts(DataSet& dataSet)
{
    QList<QStringList> records;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        QStringList texts;
        for (int f = 0; f < dataSet.fieldCount(); ++f)
            texts << dataSet.textAt(row, f);
        records << texts;
    }
    return records;
}

} // namespace

void TestExportBatches::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    QByteArray rows;
    for (int i = 1; i <= Rows; ++i) {
        QByteArray note = "\"pozn\u00e1mka " + QByteArray::number(i) + '"';
        if (i % LongEvery == 0)
            note = R"({"repeat": "dlh\u00e1 pozn\u00e1mka \u010d. )" + QByteArray::number(i) +
                   R"( ", "times": 600})";
        else if (i % 11 == 0)
            note = "null";
        const QByteArray name =
            "Polo\u017eka " + QByteArray::number((i * 7919) % Rows) + (i % 5 == 0 ? "x" : "");
        rows += (i > 1 ? ",\n" : "") + QByteArray("[") + QByteArray::number(i) + ", \"" + name + "\", " +
                note + ", \"" + QByteArray::number(i) + ".25\", \"2026-" +
                QByteArray::number(i % 12 + 1).rightJustified(2, '0') + "-15\"]";
    }
    const QByteArray json = R"({"tables": [{"name": "Dlhe", "columns": [
        {"name": "Id", "type": "long"}, {"name": "Nazev", "type": "text", "size": 50},
        {"name": "Poznamka", "type": "memo"}, {"name": "Cena", "type": "currency"},
        {"name": "Datum", "type": "datetime"}], "rows": [)" +
                            rows + "]}]}";
    m_file = m_dir.filePath(QStringLiteral("davky.mdb"));
    jsonspec::write(json, QStringLiteral("davky"), m_file);
}

void TestExportBatches::everyRecordOnceInOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("sortField"); // -1: the command's order
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("records");

    const QString all = QStringLiteral("SELECT * FROM Dlhe");
    QTest::newRow("storage order") << all << -1 << QString() << Rows;
    QTest::newRow("exactly two batches")
        << QStringLiteral("SELECT * FROM Dlhe WHERE Id <= %1").arg(2 * Batch) << -1 << QString() << 2 * Batch;
    QTest::newRow("ordered by the query")
        << QStringLiteral("SELECT * FROM Dlhe ORDER BY Nazev DESC") << -1 << QString() << Rows;
    QTest::newRow("sorted in the view") << all << 1 << QString() << Rows;
    QTest::newRow("filtered in the view") << all << -1 << QStringLiteral("x") << Rows / 5;
}

void TestExportBatches::everyRecordOnceInOrder()
{
    QFETCH(QString, sql);
    QFETCH(int, sortField);
    QFETCH(QString, filter);
    QFETCH(int, records);

    Database database;
    database.open(m_file);
    DataSet dataSet;
    dataSet.setConnection(&database);
    dataSet.setCommandText(sql);
    dataSet.open();
    if (sortField >= 0)
        dataSet.setSort(sortField);
    if (!filter.isEmpty()) {
        dataSet.setFilter(filter);
        dataSet.completeFilter();
    }
    QCOMPARE(dataSet.recordCount(), records);
    const int current = dataSet.recNo();
    const QList<QStringList> expected = expectedTexts(dataSet);
    // The fixture's values hold no separator, line break or markup: they are written as they are.

    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    DelimitedWriter delimited(dataSet, false, false, '|');
    int pauses = 0;
    delimited.setBetweenBatches([&pauses] { ++pauses; });
    QVERIFY(delimited.write(csv));
    // The windows get their turn after every batch.
    QVERIFY2(pauses >= records / Batch, qPrintable(QString::number(pauses)));
    const QStringList lines = Cp1250::decode(csv.data()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), records + 1);
    QCOMPARE(lines.last(), QString());
    for (int row = 0; row < records; ++row)
        QCOMPARE(lines.at(row).split(QLatin1Char('|')), expected.at(row));

    QBuffer xml;
    xml.open(QIODevice::WriteOnly);
    XmlWriter xmlWriter(dataSet, XmlElement(QStringLiteral("data")));
    QVERIFY(xmlWriter.write(xml));
    QXmlStreamReader reader(xml.data());
    QList<QStringList> read;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"zaznam")
            read.append(QStringList());
        else if (reader.name() != u"data")
            read.last().append(reader.readElementText());
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(read.size(), records);
    for (int row = 0; row < records; ++row)
        QCOMPARE(read.at(row), expected.at(row));
    QCOMPARE(dataSet.recNo(), current);
}

QTEST_MAIN(TestExportBatches)
#include "TestExportBatches.moc"
