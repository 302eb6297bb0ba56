// Every column type, written by mdbgen --from and read back by mdbtools (mdb-export) and by
// mdb-reader: each value must come back as it went in.

#include "ReaderTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// What mdb-export -e prints for a text.
QString exported(QString s)
{
    return s.replace(u"\\"_s, u"\\\\"_s)
        .replace(u"\r"_s, u"\\r"_s)
        .replace(u"\n"_s, u"\\n"_s)
        .replace(u"\t"_s, u"\\t"_s);
}

/// mdb-export's text of each string value; NULL (and the empty string, which libmdb reports as
/// NULL) as readertools::Null.
QStringList exportedStrings(const QJsonArray& values)
{
    QStringList out;
    for (const QJsonValue& v : values)
        out.append(v.isNull() || v.toString().isEmpty() ? readertools::Null : exported(v.toString()));
    return out;
}

QString repeated(QStringView pattern, qsizetype length)
{
    QString s;
    s.reserve(length);
    while (s.size() < length)
        s.append(pattern);
    s.truncate(length);
    return s;
}

} // namespace

class TestMdbgenValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void readBack_data();
    void readBack();
    void memoOfOneMebibyte();

private:
    QTemporaryDir dir;
};

void TestMdbgenValues::readBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QJsonArray>("values");
    QTest::addColumn<QJsonArray>("reader");        // what mdb-reader returns
    QTest::addColumn<QStringList>("exportedText"); // what mdb-export prints; empty: not compared

    const QJsonValue null = QJsonValue::Null;
    auto same = [](const QJsonArray& a) { return a; };

    const QJsonArray bytes{0, 1, 127, 255, null};
    QTest::newRow("byte limits") << u"byte"_s << 0 << bytes << same(bytes)
                                 << QStringList{u"0"_s, u"1"_s, u"127"_s, u"255"_s, readertools::Null};
    const QJsonArray integers{-32768, -1, 0, 32767, null};
    QTest::newRow("integer limits") << u"integer"_s << 0 << integers << same(integers)
                                    << QStringList{u"-32768"_s, u"-1"_s, u"0"_s, u"32767"_s,
                                                   readertools::Null};
    const QJsonArray longs{-2147483648.0, -1, 0, 2147483647.0, null};
    QTest::newRow("long limits") << u"long"_s << 0 << longs << same(longs)
                                 << QStringList{u"-2147483648"_s, u"-1"_s, u"0"_s, u"2147483647"_s,
                                                readertools::Null};
    const QJsonArray autonumbers{1, 2, 3, 1000, 7};
    QTest::newRow("autonumber") << u"autonumber"_s << 0 << autonumbers << same(autonumbers)
                                << QStringList{u"1"_s, u"2"_s, u"3"_s, u"1000"_s, u"7"_s};

    QTest::newRow("currency from numbers and decimal strings")
        << u"currency"_s << 0
        << QJsonArray{12.3456, u"-922337203685477.5808"_s, u"922337203685477.5807"_s, 0.1, u"7"_s, -0.5, null}
        << QJsonArray{u"12.3456"_s,
                      u"-922337203685477.5808"_s,
                      u"922337203685477.5807"_s,
                      u"0.1000"_s,
                      u"7.0000"_s,
                      u"-0.5000"_s,
                      null}
        << QStringList{
               u"12.3456"_s, u"-922337203685477.5808"_s, u"922337203685477.5807"_s, u"0.1000"_s, u"7.0000"_s,
               u"-0.5000"_s, readertools::Null};
    // A single keeps a float's precision: the reader returns the float widened to double.
    QTest::newRow("single") << u"single"_s << 0 << QJsonArray{1.5, -0.25, 0.1, 3.4e38, 16777217, null}
                            << QJsonArray{1.5, -0.25, double(0.1f), double(3.4e38f), 16777216, null}
                            << QStringList{u"1.5"_s,     u"-0.25"_s,    u"0.1"_s,
                                           u"3.4e+38"_s, u"16777216"_s, readertools::Null};
    QTest::newRow("double") << u"double"_s << 0
                            << QJsonArray{3.141592653589793, -1e-300, 1.5e308, 0, -2.5, null}
                            << QJsonArray{3.141592653589793, -1e-300, 1.5e308, 0, -2.5, null}
                            << QStringList{
                                   u"3.141592653589793"_s, u"-1e-300"_s, u"1.5e+308"_s, u"0"_s, u"-2.5"_s,
                                   readertools::Null};
    QTest::newRow("datetime dates and times")
        << u"datetime"_s << 0
        << QJsonArray{u"2026-12-01"_s,          u"2000-02-29T23:59:59"_s, u"1899-12-30"_s,
                      u"1900-01-01T12:00:00"_s, u"2024-03-05T06:07:08"_s, null}
        << QJsonArray{u"2026-12-01T00:00:00.000"_s, u"2000-02-29T23:59:59.000"_s,
                      u"1899-12-30T00:00:00.000"_s, u"1900-01-01T12:00:00.000"_s,
                      u"2024-03-05T06:07:08.000"_s, null}
        << QStringList{u"2026-12-01 00:00:00"_s, u"2000-02-29 23:59:59"_s, u"1899-12-30 00:00:00"_s,
                       u"1900-01-01 12:00:00"_s, u"2024-03-05 06:07:08"_s, readertools::Null};
    QTest::newRow("boolean") << u"boolean"_s << 0 << QJsonArray{true, false, false, true}
                             << QJsonArray{true, false, false, true}
                             << QStringList{u"1"_s, u"0"_s, u"0"_s, u"1"_s};

    // Texts of Latin-1 characters longer than two characters are stored compressed; Slovak
    // letters outside Latin-1 keep the plain UTF-16 form.
    const QJsonArray latin{u"Lampa"_s, u"Café crème"_s, u"ab"_s, u"x"_s, u""_s, null};
    QTest::newRow("text compressible") << u"text"_s << 0 << latin << same(latin) << exportedStrings(latin);
    const QJsonArray slovak{u"Vŕtačka"_s, u"Žltý kôň úpel ďaleko"_s, u"ľščťžýáíéúäňô ĽŠČŤŽÝÁÍÉÚÄŇÔ"_s,
                            u"Kábel|poškodený"_s};
    QTest::newRow("text with Slovak letters")
        << u"text"_s << 0 << slovak << same(slovak) << exportedStrings(slovak);
    const QJsonArray awkward{u"a\"b"_s,      u"x|y<z&w>"_s,    u"line 1\r\nline 2"_s,
                             u"tab\there"_s, u"back\\slash"_s, u"  spaces  "_s};
    QTest::newRow("text with quotes, separators, line breaks")
        << u"text"_s << 0 << awkward << same(awkward) << exportedStrings(awkward);
    // Stored plainly, a leading U+FEFF would read as the compression marker.
    const QJsonArray marker{u"\uFEFFabc"_s, u"\uFEFF"_s, u"\uFEFFč"_s};
    QTest::newRow("text starting with U+FEFF")
        << u"text"_s << 0 << marker << same(marker) << exportedStrings(marker);
    const QJsonArray fullSize{u"12345"_s, u"čšžťď"_s, u"a"_s};
    QTest::newRow("text at its size")
        << u"text"_s << 5 << fullSize << same(fullSize) << exportedStrings(fullSize);
    // libmdb decodes through UCS-2 and cannot show characters outside the BMP: only
    // mdb-reader is asked.
    const QJsonArray astral{u"😀 smajlík"_s, u"𝄞"_s};
    QTest::newRow("text outside the BMP") << u"text"_s << 0 << astral << same(astral) << QStringList{};

    // Memo values: in the row (up to 64 bytes), in one long-value row, chained over pages.
    const QJsonArray memos{
        u"krátka poznámka"_s, u""_s,
        repeated(u"Latin-1 text, compressed: 0123456789 ", 1000),          // one long-value row
        repeated(u"Poznámka č. 1 – ťažký kôň; ", 2000),                    // 4000 bytes, one row
        repeated(u"Meranie: R < 0,1 Ω & I < 0,5 mA | vyhovuje\r\n", 2100), // chained over 2 pages
        repeated(u"Kontrola spotrebiča; ", 90'000),                        // chained over ~45 pages
        null,
        // At the edges of each form (Slovak text is stored as 2 bytes a character, Latin-1 text
        // compressed as 2 + 1 a character).
        repeated(u"č", 32),   // 64 bytes: the most kept in the row
        repeated(u"a", 63),   // 65 bytes: the least on a long-value page
        repeated(u"ž", 2038), // 4076 bytes: the most in one long-value row
        repeated(u"ž", 2039), // 4078 bytes: two rows, the second of 6 bytes
        repeated(u"ť", 4072), // 8144 bytes: exactly two full rows
    };
    QTest::newRow("memo inline, on one page, chained")
        << u"memo"_s << 0 << memos << same(memos) << exportedStrings(memos);
}

void TestMdbgenValues::readBack()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QJsonArray, values);
    QFETCH(QJsonArray, reader);
    QFETCH(QStringList, exportedText);

    QJsonObject column{{u"name"_s, u"Hodnota"_s}, {u"type"_s, type}};
    if (size > 0)
        column.insert(u"size"_s, size);
    QJsonArray rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        rows.append(QJsonArray{i + 1, values[i]});
    const QJsonObject table{
        {u"name"_s, u"Hodnoty"_s},
        {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"Poradie"_s}, {u"type"_s, u"long"_s}}, column}},
        {u"rows"_s, rows}};
    const QByteArray spec = QJsonDocument(QJsonObject{{u"tables"_s, QJsonArray{table}}}).toJson();
    const QString file = readertools::writeSpec(
        dir.path(), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'), spec);
    QVERIFY(!file.isEmpty());

    const QJsonObject dumped =
        readertools::dump(file).value(u"tables"_s).toObject().value(u"Hodnoty"_s).toObject();
    QCOMPARE(dumped.value(u"rowCount"_s).toInt(), values.size());
    const QJsonArray readRows = dumped.value(u"rows"_s).toArray();
    QCOMPARE(readRows.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QJsonArray row = readRows[i].toArray();
        QCOMPARE(row[0].toInt(), i + 1);
        if (row[1] != reader[i]) {
            QFAIL(qPrintable(u"row %1: mdb-reader gives %2, expected %3"_s.arg(
                QString::number(i + 1),
                QString::fromUtf8(QJsonDocument(QJsonArray{row[1]}).toJson(QJsonDocument::Compact)).left(200),
                QString::fromUtf8(QJsonDocument(QJsonArray{reader[i]}).toJson(QJsonDocument::Compact))
                    .left(200))));
        }
    }

    if (exportedText.isEmpty())
        return;
    const auto exportedRows = readertools::exportRows(file, u"Hodnoty"_s);
    QCOMPARE(static_cast<qsizetype>(exportedRows.size()), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        QCOMPARE(exportedRows[static_cast<std::size_t>(i)].size(), 2);
        QCOMPARE(exportedRows[static_cast<std::size_t>(i)][0], QString::number(i + 1));
        QCOMPARE(exportedRows[static_cast<std::size_t>(i)][1], exportedText[i]);
    }
}

// Larger than mdb-export's bind size (200,000 bytes), so only mdb-reader reads it whole; mdbtools
// must still find the table intact and give the start of the value.
void TestMdbgenValues::memoOfOneMebibyte()
{
    QString big = repeated(u"Záznam o meraní izolačného odporu, spotrebič č. 4711; ", 600'000);
    big.append(u"koniec"_s);
    const QJsonObject table{
        {u"name"_s, u"Protokol"_s},
        {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"Id"_s}, {u"type"_s, u"autonumber"_s}},
                                  QJsonObject{{u"name"_s, u"Text"_s}, {u"type"_s, u"memo"_s}}}},
        {u"rows"_s, QJsonArray{QJsonArray{1, big}, QJsonArray{2, u"za ním"_s}}}};
    const QString file = readertools::writeSpec(
        dir.path(), u"big_memo"_s, QJsonDocument(QJsonObject{{u"tables"_s, QJsonArray{table}}}).toJson());
    QVERIFY(!file.isEmpty());
    QVERIFY(QFileInfo(file).size() > 2 * big.size()); // stored as UTF-16, not compressed

    const QJsonArray rows = readertools::dump(file)
                                .value(u"tables"_s)
                                .toObject()
                                .value(u"Protokol"_s)
                                .toObject()
                                .value(u"rows"_s)
                                .toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toArray()[1].toString().size(), big.size());
    QVERIFY(rows[0].toArray()[1].toString() == big);
    QCOMPARE(rows[1].toArray()[1].toString(), u"za ním"_s);

    const auto exportedRows = readertools::exportRows(file, u"Protokol"_s);
    QCOMPARE(exportedRows.size(), std::size_t{2});
    QVERIFY(big.startsWith(exportedRows[0][1].left(1000)));
    QCOMPARE(exportedRows[1][1], u"za ním"_s);
}

QTEST_GUILESS_MAIN(TestMdbgenValues)
#include "tst_mdbgen_values.moc"
