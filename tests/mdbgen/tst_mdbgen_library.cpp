// The parts of the writer that the readers cannot judge: how dates and amounts are encoded
// (readers convert them back loosely), when text is stored compressed (readers decode both
// forms), and usage maps too large for a test database (the free-page map of a file over
// 32,000 pages, which only Jet and Jackcess read).

#include "CellValues.h"
#include "JetText.h"
#include "MdbgenError.h"
#include "PageFile.h"
#include "UsageMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Four bytes, lowest first: 08 02 00 00 gives 0x208, which is 520. The casts to quint8 stop a byte
// above 7F from being sign-extended over the others, and the top byte becomes unsigned before the
// shift so that it cannot run into the sign bit. The caller makes sure that four bytes are there.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8) |
           (static_cast<quint8>(b[at + 2]) << 16) |
           (static_cast<quint32>(static_cast<quint8>(b[at + 3])) << 24);
}

// Bits count from the lowest of each byte: with `at` at the start of the bitmap, n = 10 is bit 2
// of the second byte.
bool bit(const QByteArray& bitmap, qsizetype at, quint32 n)
{
    return static_cast<quint8>(bitmap[at + n / 8]) & (1u << (n % 8));
}

// A page past the end of the file comes back shorter than 4096 bytes; markedPages() uses that to
// notice a bad page number.
QByteArray readPage(QFile& file, quint32 page)
{
    file.seek(static_cast<qint64>(page) * 4096);
    return file.read(4096);
}

/// The pages a usage-map row marks, read from the file as a reader would.
std::set<quint32> markedPages(const std::vector<std::uint8_t>& row, QFile& file, quint32 upTo)
{
    std::set<quint32> pages;
    const QByteArray r(reinterpret_cast<const char*>(row.data()), static_cast<qsizetype>(row.size()));
    // Type 0 keeps the bitmap in the row itself: one type byte, four bytes for the first page
    // covered, then the bits. A row of 69 bytes has 64 bytes of bitmap and so covers 512 pages.
    // Pages from `upTo` on are left out, which keeps the result finite for a map that also marks
    // pages past the end of the file.
    if (r[0] == 0) {
        const quint32 start = u32(r, 1);
        for (quint32 i = 0; i < static_cast<quint32>(r.size() - 5) * 8 && start + i < upTo; ++i) {
            if (bit(r, 5, i))
                pages.insert(start + i);
        }
        return pages;
    }
    // In the other form the type byte is followed by four-byte page numbers, one per slot. The
    // position of the slot, not anything on the bitmap page, says which range of pages it
    // describes.
    for (qsizetype slot = 0; 1 + 4 * slot < r.size(); ++slot) {
        const quint32 bitmapPage = u32(r, 1 + 4 * slot);
        // Page 0 cannot be a bitmap page, so a zero means that nothing in this range is marked.
        if (bitmapPage == 0)
            continue;
        const QByteArray page = readPage(file, bitmapPage);
        // A bitmap page must be complete and begin with 05. Giving up with an empty set makes the
        // caller's comparison fail instead of letting foreign bytes pass as a bitmap.
        if (page.size() != 4096 || page[0] != 0x05)
            return {};
        for (quint32 i = 0; i < 4092 * 8; ++i) {
            // The bitmap starts after four header bytes, which leaves 4092 x 8 = 32736 pages per
            // slot. Slot 0 ends with page 32735, and bit 0 of slot 1 is page 32736.
            const quint32 p = static_cast<quint32>(slot) * 4092 * 8 + i;
            if (p < upTo && bit(page, 4, i))
                pages.insert(p);
        }
    }
    return pages;
}

// jettext::append() adds to a byte vector; starting from an empty one leaves exactly the bytes of
// this text to compare.
QByteArray stored(QStringView text, bool compress)
{
    std::vector<std::uint8_t> out;
    jettext::append(out, text, compress);
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

} // namespace

// Conversions are compared with values written out by hand, because a reader that undoes the same
// mistake would hide it. The usage-map tests go through a real file: they build it with PageFile,
// keep the map row in memory and follow its page numbers on disk with markedPages().
class TestMdbgenLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void oleDate_data();
    void oleDate();
    void parseDateTime_data();
    void parseDateTime();
    void currency_data();
    void currency();
    void currencyFromNumber_data();
    void currencyFromNumber();
    void text_data();
    void text();
    void textThatCannotBeStored();
    void ownedPages_data();
    void ownedPages();
    void freePageMap_data();
    void freePageMap();

private:
    QTemporaryDir dir;
};

// The expected numbers are days since 1899-12-30 with the time as a fraction of a day. The rows
// cover both sides of day 0 and both ends of the range, the years 100 and 9999.
void TestMdbgenLibrary::oleDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("expected");
    QTest::newRow("the epoch") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
    QTest::newRow("epoch 06:00") << QDate(1899, 12, 30) << QTime(6, 0) << 0.25;
    // Before the epoch the whole day counts down while the time of day still counts up.
    QTest::newRow("day before 06:00") << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
    // 18:00 is 0.75 of a day, so the day -1 becomes -1.75. A later time gives a smaller number
    // here, and simply adding the fraction would give -0.25, which is another moment.
    QTest::newRow("day before 18:00") << QDate(1899, 12, 29) << QTime(18, 0) << -1.75;
    // 1899-12-31 is day 1, so the first day of 1900 is day 2.
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << QTime(0, 0) << 2.0;
    QTest::newRow("leap day 2000") << QDate(2000, 2, 29) << QTime(12, 0) << 36585.5;
    // 10:31 is 631 minutes out of 1440. Writing the fraction as a division avoids a rounded
    // decimal in the test.
    QTest::newRow("export time") << QDate(2026, 12, 15) << QTime(10, 31) << 46371.0 + (10 * 60 + 31) / 1440.0;
    QTest::newRow("year 100") << QDate(100, 1, 1) << QTime(0, 0) << -657434.0;
    QTest::newRow("year 9999") << QDate(9999, 12, 31) << QTime(0, 0) << 2958465.0;
}

void TestMdbgenLibrary::oleDate()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a relative difference of about 1e-12. At 46371 that is far less than
    // the 0.0000116 of a day that one second makes, so an error of a second is still caught.
    QCOMPARE(cellvalues::toOleDate(date, time).days, expected);
}

// In rows marked false the number is a filler that parseDateTime() does not look at.
void TestMdbgenLibrary::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("date") << u"2026-12-01"_s << true << 46357.0;
    QTest::newRow("date and time") << u"1899-12-30T18:00:00"_s << true << 0.75;
    QTest::newRow("before the epoch") << u"1899-12-29T06:00:00"_s << true << -1.25;
    QTest::newRow("Feb 30") << u"2026-02-30"_s << false << 0.0;
    QTest::newRow("hour 24") << u"2026-01-01T24:00:00"_s << false << 0.0;
    // The seconds are required: the accepted forms are a bare date, or a date and a time with
    // hours, minutes and seconds.
    QTest::newRow("minutes only") << u"2026-01-01T10:30"_s << false << 0.0;
    QTest::newRow("space instead of T") << u"2026-01-01 10:30:00"_s << false << 0.0;
    QTest::newRow("Slovak form") << u"1.12.2026"_s << false << 0.0;
    // Four digits are present, so the form is right. The year itself lies below 100, the earliest
    // one in the oleDate rows.
    QTest::newRow("year 99") << u"0099-12-31"_s << false << 0.0;
    QTest::newRow("trailing text") << u"2026-12-01x"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
}

void TestMdbgenLibrary::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const auto parsed = cellvalues::parseDateTime(text);
    // This comparison leaves the function when it fails, so below it `valid` also means that there
    // is a value to dereference.
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(parsed->days, expected);
}

// Units are ten-thousandths: "12.3456" is 123456 units. Amounts arrive as text, so they can be
// converted digit by digit without going through a double.
void TestMdbgenLibrary::currency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    QTest::newRow("four decimals") << u"12.3456"_s << true << qint64(123456);
    // Decimals that are left out count as zeros, so ".5" after the 0 means 5000 units and not 5.
    QTest::newRow("one decimal") << u"0.5"_s << true << qint64(5000);
    QTest::newRow("whole") << u"7"_s << true << qint64(70000);
    // The whole part is 0 and cannot carry the sign, so the minus has to be remembered apart from
    // it.
    QTest::newRow("smallest negative step") << u"-0.0001"_s << true << qint64(-1);
    QTest::newRow("explicit plus") << u"+3.25"_s << true << qint64(32500);
    QTest::newRow("largest") << u"922337203685477.5807"_s << true << std::numeric_limits<qint64>::max();
    // The magnitude here is one more than the largest qint64, so it cannot be built as a positive
    // number and negated at the end. The next row, the same digits without the minus, must fail.
    QTest::newRow("smallest") << u"-922337203685477.5808"_s << true << std::numeric_limits<qint64>::min();
    QTest::newRow("past the largest") << u"922337203685477.5808"_s << false << qint64(0);
    QTest::newRow("five decimals") << u"1.23456"_s << false << qint64(0);
    QTest::newRow("decimal comma") << u"12,5"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e5"_s << false << qint64(0);
    QTest::newRow("leading space") << u" 1"_s << false << qint64(0);
    QTest::newRow("no digits before the point") << u".5"_s << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
}

void TestMdbgenLibrary::currency()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const auto parsed = cellvalues::parseCurrency(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(parsed->units, units);
}

void TestMdbgenLibrary::currencyFromNumber_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    // Amounts that binary doubles cannot hold exactly still mean what was written.
    QTest::newRow("0.1") << 0.1 << true << qint64(1000);
    // 12.3456 times 10000 need not come out as exactly 123456 in binary, so the result has to be
    // rounded to the nearest unit. Cutting it off could lose one.
    QTest::newRow("12.3456") << 12.3456 << true << qint64(123456);
    QTest::newRow("-1234.5678") << -1234.5678 << true << qint64(-12345678);
    // 1e15 is above the currency limit of about 9.22e14. The next row fails for the opposite
    // reason: 0.00001 is a tenth of a unit, and it is refused instead of turning into 0.
    QTest::newRow("1e15") << 1e15 << false << qint64(0);
    QTest::newRow("0.00001") << 0.00001 << false << qint64(0);
}

void TestMdbgenLibrary::currencyFromNumber()
{
    QFETCH(double, number);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const auto c = cellvalues::currencyFromDouble(number);
    QCOMPARE(c.has_value(), valid);
    if (valid)
        QCOMPARE(c->units, units);
}

// Plain text is two bytes a character, lowest first. Compressed text starts with FF FE and has one
// byte for each Latin-1 character, and a zero byte in it switches to two-byte characters. The
// shorter form is expected where both are possible.
void TestMdbgenLibrary::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compress"); // the column allows Unicode compression
    QTest::addColumn<QByteArray>("expected");
    // The literal is split because C and a are hex digits: written together, \xFE would take them
    // into the same escape. The result has 6 bytes where the plain form needs 8.
    QTest::newRow("Latin-1, compressed") << u"Café"_s << true
                                         << QByteArray("\xFF\xFE"
                                                       "Caf\xE9");
    // The marker costs two bytes, so "ab" would take 4 bytes in either form and nothing is gained.
    // The explicit length is needed because the zeros would otherwise end the QByteArray early.
    QTest::newRow("two characters stay plain") << u"ab"_s << true << QByteArray("a\0b\0", 4);
    // "č" is U+010D, stored as 0D 01. Switching modes for it would give FF FE 61 62 00 0D 01, 7
    // bytes against the 6 of the plain form.
    QTest::newRow("Slovak letter, plain") << u"abč"_s << true << QByteArray("a\0b\0\x0D\x01", 6);
    QTest::newRow("column without compression") << u"abc"_s << false << QByteArray("a\0b\0c\0", 6);
    // In compressed text a zero byte means the mode switch, so a real NUL has to stay in the
    // two-byte form even though the column allows compression.
    QTest::newRow("NUL cannot be compressed") << u"a\0bc"_s << true << QByteArray("a\0\0\0b\0c\0", 8);
    QTest::newRow("empty") << QString() << true << QByteArray();
    // A leading U+FEFF would read as the marker: the compressed form switches to two-byte
    // characters at once.
    QTest::newRow("leading U+FEFF") << u"\uFEFFč"_s << false << QByteArray("\xFF\xFE\0\xFF\xFE\x0D\x01", 7);
}

void TestMdbgenLibrary::text()
{
    QFETCH(QString, text);
    QFETCH(bool, compress);
    QFETCH(QByteArray, expected);
    QCOMPARE(stored(text, compress), expected);
}

// The plain bytes would be FF FE 00 01, which a reader would take for the marker followed by a
// switch. Refusing with MdbgenError is better than a file that reads back as different text.
void TestMdbgenLibrary::textThatCannotBeStored()
{
    // After FF FE a zero byte switches modes, so U+0100 (00 01) cannot follow in either mode.
    QVERIFY_THROWS_EXCEPTION(MdbgenError, stored(u"\uFEFF\u0100"_s, true));
}

// The second column is the first byte expected in the map row: 0 for bits in the row, 1 for bitmap
// pages. What decides is the distance between the lowest and highest page, not how many there are.
void TestMdbgenLibrary::ownedPages_data()
{
    QTest::addColumn<std::vector<quint32>>("pages");
    QTest::addColumn<int>("type");
    QTest::newRow("none") << std::vector<quint32>{} << 0;
    QTest::newRow("a few") << std::vector<quint32>{9, 10, 12, 200} << 0;
    // 8 to 519 is exactly 512 pages, the most an inline window holds. The next row ends at 520,
    // one page too far, and must switch to bitmap pages although it also lists just two.
    QTest::newRow("last page of the window") << std::vector<quint32>{8, 519} << 0;
    QTest::newRow("one past the window") << std::vector<quint32>{8, 520} << 1;
    // 32735 is the last page of the first slot and 32736 the first of the second, so a mistake at
    // the border of the two bitmap pages would show.
    QTest::newRow("over two bitmap pages") << std::vector<quint32>{5, 6, 32735, 32736, 40000} << 1;
}

void TestMdbgenLibrary::ownedPages()
{
    QFETCH(std::vector<quint32>, pages);
    QFETCH(int, type);
    const QString path = QDir(dir.path()).filePath(u"owned.mdb"_s);
    std::vector<std::uint8_t> row;
    quint32 total = 0;
    {
        // The inner scope destroys the PageFile before the file is opened for reading.
        PageFile file(path);
        // 40,001 pages are numbered 0 to 40000, so the highest page in the data rows exists.
        for (quint32 i = 0; i < 40'001; ++i)
            file.allocate();
        row = usagemap::listing(pages, file);
        // The count is taken after listing(), which may have allocated bitmap pages of its own,
        // and the commit follows so that those pages reach the disk as well.
        total = file.pageCount();
        file.commit();
    }
    // Both forms have the same length: 1 + 4 + 64 bytes inline, or 1 + 17 x 4 with slots.
    QCOMPARE(row.size(), std::size_t{69});
    QCOMPARE(int(row[0]), type);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(markedPages(row, file, total), std::set<quint32>(pages.begin(), pages.end()));
}

// The counts lie on both sides of each change of form. The largest row allowed is 4009 bytes,
// which leaves 4004 bytes of bits, and 4004 x 8 is 32032 pages; one page more needs bitmap pages.
void TestMdbgenLibrary::freePageMap_data()
{
    QTest::addColumn<quint32>("pages");
    QTest::addColumn<int>("type");
    QTest::newRow("smallest file") << quint32(5) << 0;
    QTest::newRow("one 512-page window") << quint32(512) << 0;
    QTest::newRow("longer inline map") << quint32(513) << 0;
    QTest::newRow("largest inline map") << quint32(32032) << 0;
    QTest::newRow("bitmap pages") << quint32(32033) << 1;
    QTest::newRow("two bitmap pages") << quint32(70'000) << 1;
}

// The free-page map marks every page past the end of the file as free and none before it,
// including the bitmap pages it adds for itself.
void TestMdbgenLibrary::freePageMap()
{
    QFETCH(quint32, pages);
    QFETCH(int, type);
    const QString path = QDir(dir.path()).filePath(u"free.mdb"_s);
    std::vector<std::uint8_t> row;
    quint32 total = 0;
    {
        PageFile file(path);
        for (quint32 i = 0; i < pages; ++i)
            file.allocate();
        row = usagemap::globalFreeMap(file);
        // The map can add pages to the file it describes, so the end of the file is known only
        // now. Using `pages` instead would count the new bitmap pages as free.
        total = file.pageCount();
        file.commit();
    }
    QCOMPARE(int(row[0]), type);
    QVERIFY(row.size() <= 4009); // fits page 1 beside the second map row
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), qint64(total) * 4096);
    // 100 pages past the end are enough to see that the free range starts at the right page
    // without looking at everything the map covers.
    const quint32 horizon = total + 100;
    const std::set<quint32> free = markedPages(row, file, horizon);
    for (quint32 p = 0; p < total; ++p)
        QVERIFY2(!free.count(p), qPrintable(u"page %1 is in use"_s.arg(p)));
    // Past the end, up to where the map reaches (a smaller map leaves the rest to the reader).
    const quint32 covered =
        type == 0 ? static_cast<quint32>(row.size() - 5) * 8 : ((total + 32735) / 32736) * 32736;
    // `covered` counts from page 0: 8 pages per bitmap byte inline, otherwise the file length
    // rounded up to a whole slot of 32736. If the map ends exactly with the file, the loop has
    // nothing to check.
    for (quint32 p = total; p < std::min(horizon, covered); ++p)
        QVERIFY2(free.count(p), qPrintable(u"page %1 is free"_s.arg(p)));
    // The map must reach at least to the end of the file, or the loop over the used pages would
    // have passed for pages that it does not describe.
    QVERIFY(covered >= total);
}

QTEST_GUILESS_MAIN(TestMdbgenLibrary)
#include "tst_mdbgen_library.moc"
