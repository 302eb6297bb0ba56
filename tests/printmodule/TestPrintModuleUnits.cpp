// The print module's pieces on their own: matching for the search, the header values, the
// template reader, the page layout and the compressor of page contents.

#include "ContentDeflater.h"
#include "ModuleError.h"
#include "ModuleTexts.h"
#include "PageCompression.h"
#include "ReportGeometry.h"
#include "ReportLayout.h"
#include "ReportParameters.h"
#include "ReportTemplate.h"
#include "TextMatcher.h"
#include "Tp07.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

/// Rows whose group fields change every `inner` and every `outer` rows.
class GroupedRows : public Tp07DataSet
{
public:
    // Both divisors must be at least 1, since text() divides by them; the ungrouped cases in
    // layout_data() pass 1 for that reason even though their group values go unused.
    GroupedRows(int rows, int outer, int inner) : m_rows(rows), m_outer(outer), m_inner(inner) {}
    int fieldCount() const override { return 2; }
    QString fieldName(int field) const override
    {
        return field == 0 ? QStringLiteral("Budova") : QStringLiteral("Mistnost");
    }
    int fieldIndex(const QString& name) const override
    {
        return name == QStringLiteral("Budova") ? 0 : name == QStringLiteral("Mistnost") ? 1 : -1;
    }
    int fieldType(int) const override { return 24; }
    int recordCount() const override { return m_rows; }
    // The position is fixed and setRecNo() ignores its argument, so code under test has to read
    // records through text(row, field) and cannot depend on moving a current record.
    int recNo() const override { return m_rows ? 1 : -1; }
    void setRecNo(int) override {}
    // Integer division gives runs of equal values that only grow. With outer 200 and inner 70, row
    // 199 reads "0" and "2", row 200 reads "1" and "2": the outer group changes while the inner
    // text stays the same, which is the case where a layout comparing only the inner field would
    // miss a header.
    QString text(int row, int field) const override
    {
        // Keeps the highest row touched, as a count: reading row 9 makes it 10, and reading row 3
        // afterwards leaves it there. layoutInSteps() uses this to see how far the layout looked
        // ahead.
        m_rowsRead = std::max(m_rowsRead, row + 1);
        return QString::number(field == 0 ? row / m_outer : row / m_inner);
    }
    /// How far into the records anything has been read.
    int rowsRead() const { return m_rowsRead; }

private:
    int m_rows, m_outer, m_inner;
    // Mutable because text() is const in the interface and still has to record the reading.
    mutable int m_rowsRead = 0;
};

/// What a zlib stream holds, read by zlib itself (through Qt); null when zlib refuses it.
QByteArray inflated(const QByteArray& stream, qsizetype size)
{
    // qUncompress() expects the uncompressed length as four big-endian bytes in front of the zlib
    // stream. The deflater's output has no such prefix, so it is put there here.
    QByteArray prefixed(4, '\0');
    qToBigEndian(quint32(size), prefixed.data());
    prefixed += stream;
    return qUncompress(prefixed);
}

// The fixed seed makes the bytes the same on each run, so a failure can be repeated. Different
// seeds keep the blocks of one test unrelated to each other.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

/// A page's content as the PDF writer makes it: operators around short texts.
QByteArray pageLike(int rows, quint32 seed)
{
    // The same rows and seed must give the same page: pagesCompressedAside() builds its pages
    // twice, once for the expected result and once for the batches, and compares the packed bytes.
    QRandomGenerator random(seed);
    QByteArray page = "/X0 Do\n/F1 7.99 Tf\nBT 36.39 417.71 Td ";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 9; ++column) {
            // Some words hold bytes above 0x7F, so the compressor has to treat content as unsigned
            // bytes. The escape in the first word ends at two digits because the k after it is not
            // a hex digit; a letter from a to f there would be swallowed into the escape.
            static const char* const words[] = {"Chladni\x80ka", "Samsung",      "vyhovuje", "nevyhovuje",
                                                "INV-2012/",     "\x81\x82\x83", "2019",     "Bosch"};
            page += "(" + QByteArray(words[random.bounded(8)]) + QByteArray::number(random.bounded(10000)) +
                    ") Tj\n" + QByteArray::number(random.bounded(40, 170)) + ".5 0 Td ";
        }
        page += "(x) Tj\n-721.77 -15.19 Td ";
    }
    return page + "(end) Tj\nET\n";
}

// The brackets keep a value that is present but empty, shown as "[]", apart from one that was
// never given, shown as "unset". Comparing the plain strings would make the two look alike.
QString parameterText(const std::optional<QString>& value)
{
    return value ? QStringLiteral("[") + *value + QStringLiteral("]") : QStringLiteral("unset");
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row and fetches the columns
// by name, so a column name has to match its QFETCH exactly.
class TestPrintModuleUnits : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("matchDiacritics");
        QTest::addColumn<bool>("expected");

        // One haystack serves most rows, so what differs between them is the needle and the two
        // switches. It has a capital at the start and diacritics in both words.
        const QString drill = QStringLiteral("Vŕtačka príklepová");
        QTest::newRow("plain letters find diacritics") << "vrtacka" << drill << false << false << true;
        QTest::newRow("capitals and diacritics in the needle")
            << "VŔTAČKA" << drill << false << false << true;
        QTest::newRow("inside the text") << "klepov" << drill << false << false << true;
        QTest::newRow("case kept when asked") << "vrtacka" << drill << true << false << false;
        QTest::newRow("case kept, right case") << "Vrtacka" << drill << true << false << true;
        QTest::newRow("diacritics kept when asked") << "vrtacka" << drill << false << true << false;
        QTest::newRow("diacritics kept, right ones") << "vŕtačka" << drill << false << true << true;
        QTest::newRow("both kept, exact") << "Vŕtačka" << drill << true << true << true;
        QTest::newRow("not there") << "pila" << drill << false << false << false;
        QTest::newRow("needle longer than text") << "vrtackaa"
                                                 << "vrtacka" << false << false << false;
        // The stroked L has no canonical decomposition in Unicode, so decomposing the text and
        // dropping the combining marks handles the other letters here but leaves this one; the
        // matcher needs to fold it separately.
        QTest::newRow("stroke letters") << "lodz"
                                        << "Łódź" << false << false << true;
        QTest::newRow("decomposed text")
            << "cistic" << QStringLiteral("c\u030Cisti\u030Cc\u030C") << false << false << true;
        QTest::newRow("decomposed needle")
            << QStringLiteral("s\u030Caľa") << "Šaľa" << false << false << true;
        // After "aa" matches, the third a fails against b. A matcher that gave up all its progress
        // there and went on from the next character would miss the match that starts at the second
        // a.
        QTest::newRow("restart after a partial match") << "aab"
                                                       << "aaab" << false << false << true;
        QTest::newRow("empty text") << "a"
                                    << "" << false << false << false;
        QTest::newRow("beyond Latin")
            << QStringLiteral("ЖУК") << QStringLiteral("жук") << false << false << true;
    }

    void matching()
    {
        QFETCH(QString, needle);
        QFETCH(QString, haystack);
        QFETCH(bool, matchCase);
        QFETCH(bool, matchDiacritics);
        QFETCH(bool, expected);
        QCOMPARE(TextMatcher(needle, matchCase, matchDiacritics).matches(haystack), expected);
    }

    void emptyNeedleMatchesNothing()
    {
        const TextMatcher matcher(QString(), false, false);
        QVERIFY(matcher.isEmpty());
        // An empty string is by usual string rules contained in any text, so this has to be an
        // explicit decision in the matcher and does not follow from a plain substring search.
        QVERIFY(!matcher.matches(QStringLiteral("anything")));
        // Only marks: nothing left to look for.
        QVERIFY(TextMatcher(QStringLiteral("\u0301\u030C"), false, false).isEmpty());
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("exportDate");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("maker");

        QTest::newRow("all three")
            << "DatumExportuDatabaze|1.2.2024 10:00|MajitelSpotrebicu|Nemocnica|ReviziProvedl|Elektro"
            << "[1.2.2024 10:00]"
            << "[Nemocnica]"
            << "[Elektro]";
        QTest::newRow("empty owner keeps its line")
            << "DatumExportuDatabaze|1.2.2024|MajitelSpotrebicu||ReviziProvedl|Elektro"
            << "[1.2.2024]"
            << "[]"
            << "[Elektro]";
        // The separator may also occur in a value, so the text cannot simply be split into pairs:
        // a value goes on until the next known name. Here the owner is "A|B s.r.o.", ending where
        // ReviziProvedl begins.
        QTest::newRow("bar inside a value")
            << "DatumExportuDatabaze|x|MajitelSpotrebicu|A|B s.r.o.|ReviziProvedl|C"
            << "[x]"
            << "[A|B s.r.o.]"
            << "[C]";
        QTest::newRow("other order") << "ReviziProvedl|C|DatumExportuDatabaze|D"
                                     << "[D]"
                                     << "unset"
                                     << "[C]";
        QTest::newRow("empty text, as the table print passes") << ""
                                                               << "unset"
                                                               << "unset"
                                                               << "unset";
        // The piece right after a name is its value even when it spells another name. The first
        // ReviziProvedl is therefore the owner, and only the second one starts the maker, whose
        // value is Z.
        QTest::newRow("value that reads like a name") << "MajitelSpotrebicu|ReviziProvedl|ReviziProvedl|Z"
                                                      << "unset"
                                                      << "[ReviziProvedl]"
                                                      << "[Z]";
        QTest::newRow("unknown text before the names") << "foo|bar|ReviziProvedl|Z"
                                                       << "unset"
                                                       << "unset"
                                                       << "[Z]";
        // A name with nothing after it counts as given with an empty value, so the maker is "[]"
        // and not "unset".
        QTest::newRow("name at the end without value") << "DatumExportuDatabaze|1.1.2024|ReviziProvedl"
                                                       << "[1.1.2024]"
                                                       << "unset"
                                                       << "[]";
    }

    void parameters()
    {
        QFETCH(QString, text);
        const ReportParameters parsed = ReportParameters::parse(text);
        QTEST(parameterText(parsed.exportDate), "exportDate");
        QTEST(parameterText(parsed.owner), "owner");
        QTEST(parameterText(parsed.maker), "maker");
    }

    void templateAccepted()
    {
        // The second column leaves out its width and alignment on purpose, so that the default
        // width of 1.0 is checked beside the explicit 3.0 of the first.
        const QByteArray xml =
            "<?xml version='1.0' encoding='UTF-8'?>"
            "<report orientation='landscape' fontSize='9' rowLines='2'>"
            "<group field='Budova' caption='Budova'/>"
            "<column field='Nazev' caption='Názov' width='3' align='right'/>"
            "<column field='CelkoveHodnoceni'><value text='True' print='vyhovuje'/></column>"
            "</report>";
        const ReportTemplate parsed = ReportTemplate::parse(xml, QStringLiteral("t.fr3"), slovakTexts());
        QCOMPARE(parsed.orientation, QPageLayout::Landscape);
        QCOMPARE(parsed.fontSize, 9);
        QCOMPARE(parsed.rowLines, 2);
        QCOMPARE(parsed.groups.size(), std::size_t(1));
        QCOMPARE(parsed.columns.size(), std::size_t(2));
        QCOMPARE(parsed.columns[0].caption, QStringLiteral("Názov"));
        QCOMPARE(parsed.columns[0].width, 3.0);
        QCOMPARE(parsed.columns[0].alignment, Qt::AlignRight);
        QCOMPARE(parsed.columns[1].width, 1.0);
        QCOMPARE(parsed.columns[1].printed(u"True").toString(), QStringLiteral("vyhovuje"));
        // A text with no matching value element is printed unchanged. The column maps only "True",
        // so "False" comes through as it is.
        QCOMPARE(parsed.columns[1].printed(u"False").toString(), QStringLiteral("False"));
    }

    void templateRejected_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("czech");
        QTest::addColumn<QString>("message");

        // The file name in the message comes from the second argument of parse(), so it has to
        // agree with the name templateRejected() passes. The rows append only the reason.
        const QString sk = QStringLiteral("Predlohu zostavy \"t.fr3\" nie je možné načítať: ");
        QTest::newRow("not XML") << QByteArray("plain text") << false
                                 << sk + QStringLiteral("chybný zápis na riadku 1, stĺpci 1.");
        QTest::newRow("empty file") << QByteArray() << false << sk + QStringLiteral("súbor je prázdny.");
        QTest::newRow("other root") << QByteArray("<html/>") << false
                                    << sk + QStringLiteral("súbor nie je predlohou zostavy.");
        QTest::newRow("no columns") << QByteArray("<report><group field='Budova'/></report>") << false
                                    << sk + QStringLiteral("predloha neobsahuje žiadny stĺpec.");
        // A misspelt element is reported by name. If it were ignored, the template would fail with
        // the less helpful message about having no columns.
        QTest::newRow("unknown element") << QByteArray("<report><colum field='A'/></report>") << false
                                         << sk + QStringLiteral("neznámy prvok <colum>.");
        QTest::newRow("column without field") << QByteArray("<report><column caption='A'/></report>") << false
                                              << sk + QStringLiteral("chýba atribút field prvku <column>.");
        QTest::newRow("width not a number")
            << QByteArray("<report><column field='A' width='wide'/></report>") << false
            << sk + QStringLiteral("neplatná hodnota atribútu width prvku <column>: \"wide\".");
        // Zero is a valid number but no usable width, so it is refused with the same message as
        // text that is not a number, quoting the attribute as written.
        QTest::newRow("zero width") << QByteArray("<report><column field='A' width='0'/></report>") << false
                                    << sk + QStringLiteral(
                                                "neplatná hodnota atribútu width prvku <column>: \"0\".");
        QTest::newRow("orientation")
            << QByteArray("<report orientation='diagonal'><column field='A'/></report>") << false
            << sk + QStringLiteral("neplatná hodnota atribútu orientation prvku <report>: \"diagonal\".");
        QTest::newRow("font size out of range")
            << QByteArray("<report fontSize='99'><column field='A'/></report>") << false
            << sk + QStringLiteral("neplatná hodnota atribútu fontSize prvku <report>: \"99\".");
        QTest::newRow("unclosed element") << QByteArray("<report><column field='A'>") << false
                                          << sk + QStringLiteral("súbor končí predčasne (riadok 1).");
        QTest::newRow("Czech module")
            << QByteArray("<html/>") << true
            << QStringLiteral("Předlohu sestavy \"t.fr3\" nelze načíst: soubor není předlohou sestavy.");
    }

    void templateRejected()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, czech);
        QFETCH(QString, message);
        // Reaching QFAIL means parse() returned normally, which is itself the failure. Only
        // ModuleError is caught, so an exception of another type is not taken for a correct
        // refusal.
        try {
            ReportTemplate::parse(xml, QStringLiteral("t.fr3"), czech ? czechTexts() : slovakTexts());
            QFAIL("the template was accepted");
        } catch (const ModuleError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void layout_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("levels");

        QTest::newRow("no records, ungrouped") << 0 << 1 << 1 << 0;
        QTest::newRow("no records, grouped") << 0 << 1 << 1 << 2;
        QTest::newRow("ungrouped, many pages") << 1000 << 1 << 1 << 0;
        QTest::newRow("a group per record") << 300 << 1 << 1 << 2;
        QTest::newRow("long groups cross pages") << 500 << 200 << 70 << 2;
        QTest::newRow("room changes often") << 400 << 100 << 3 << 2;
        QTest::newRow("one level") << 400 << 13 << 13 << 1;
    }

    // Every record once and in order, nothing past the foot of a page, no header block left
    // at the foot of a page, and a page inside a group repeats exactly the groups it is inside.
    void layout()
    {
        QFETCH(int, rows);
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, levels);
        const GroupedRows data(rows, outer, inner);
        const ReportGeometry geometry(QPageLayout::Landscape, 8, 1, 3);
        std::vector<int> fields;
        // The field indexes equal the levels, because GroupedRows has the outer field at 0 and the
        // inner at 1. With levels 0 the list stays empty and the report is ungrouped.
        for (int level = 0; level < levels; ++level)
            fields.push_back(level);
        const ReportLayout layout(data, fields, geometry);

        // Kept across pages, not reset for each: it is what shows that no record is lost or
        // repeated at a page break.
        int expectedRow = 0;
        int headers = 0;
        for (int page = 0; page < layout.pageCount(); ++page) {
            const int first = layout.firstItem(page);
            const int end = layout.endItem(page);
            QVERIFY2(first < end, "empty page");
            // Repeated headers at the top of a page are not items of the layout, yet they take up
            // room, so the sum has to begin with them. Otherwise a page that overflows by just
            // those headers would pass.
            double height = layout.continuedLevels(page) * geometry.groupHeight;
            for (int index = first; index < end; ++index)
                height += layout.itemHeight(layout.item(index));
            // The small tolerance absorbs rounding from adding many floating point heights; a page
            // filled exactly may come out a hair above the limit.
            QVERIFY2(height <= geometry.bodyHeight() + 1e-6,
                     qPrintable(QStringLiteral("page %1 overflows").arg(page + 1)));
            if (page + 1 < layout.pageCount())
                QVERIFY2(layout.item(end - 1).kind != ReportItem::Kind::GroupHeader,
                         qPrintable(QStringLiteral("page %1 ends with a group header").arg(page + 1)));

            const ReportItem head = layout.item(first);
            const int continued = layout.continuedLevels(page);
            // A page starting with a record is inside a group at each level, so all are repeated.
            // One starting with a header of level 1 is still inside the level 0 group only, so one
            // is repeated; one starting with a level 0 header repeats none.
            if (page == 0 || levels == 0)
                QCOMPARE(continued, 0);
            else if (head.kind == ReportItem::Kind::Record)
                QCOMPARE(continued, levels);
            else if (head.kind == ReportItem::Kind::GroupHeader)
                QCOMPARE(continued, int(head.level));

            for (int index = first; index < end; ++index) {
                const ReportItem item = layout.item(index);
                if (item.kind == ReportItem::Kind::Record) {
                    QCOMPARE(item.row, expectedRow);
                    ++expectedRow;
                } else if (item.kind == ReportItem::Kind::GroupHeader) {
                    // A header carries the row of the first record under it, which is the record
                    // expected next, so the counter is compared but not advanced.
                    QCOMPARE(item.row, expectedRow);
                    // A block of headers goes down the levels one by one to the innermost.
                    const ReportItem next = layout.item(index + 1);
                    if (next.kind == ReportItem::Kind::GroupHeader)
                        QCOMPARE(int(next.level), item.level + 1);
                    else
                        QCOMPARE(int(item.level), levels - 1);
                    ++headers;
                } else {
                    // The one remaining kind is the summary, and it may stand only at the very
                    // end. This is also why reading the item after a header above stays within
                    // range.
                    QCOMPARE(index, layout.itemCount() - 1);
                }
            }
        }
        // Catches records missing at the end, which the comparison inside the loop cannot notice.
        QCOMPARE(expectedRow, rows);
        QCOMPARE(layout.item(layout.itemCount() - 1).kind, ReportItem::Kind::Summary);

        // A header for each change of a level's value, or of an outer level's.
        int expectedHeaders = 0;
        for (int row = 0; row < rows; ++row) {
            for (int level = 0; level < levels; ++level) {
                // Counted from the data alone, independently of the layout. For 500 rows with
                // outer 200 and inner 70, level 0 changes at rows 0, 200 and 400, giving 3. Level
                // 1 changes at the 8 multiples of 70 and also at 200 and 400, giving 10, so 13
                // headers in all.
                const bool changed = row == 0 || data.text(row, 0) != data.text(row - 1, 0) ||
                                     (level == 1 && data.text(row, 1) != data.text(row - 1, 1));
                expectedHeaders += changed ? 1 : 0;
            }
        }
        QCOMPARE(headers, expectedHeaders);
    }

    // The same table as layout(), so the layout in steps is tried on the same mix of empty,
    // ungrouped and nested reports.
    void layoutInSteps_data() { layout_data(); }

    // Laid out in steps, as the preview counts its pages, the report breaks its pages exactly as
    // when laid out at once, a page once ready never changes, and the first page is ready having
    // read only the records near it.
    void deflatedContent_data()
    {
        QTest::addColumn<QByteArray>("data");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("q");
        QByteArray everyByte;
        for (int round = 0; round < 3; ++round)
            for (int byte = 0; byte < 256; ++byte)
                everyByte += char(byte);
        QTest::newRow("every byte value") << everyByte;
        // Deflate can copy from one byte back for up to 258 bytes, so the source of the copy
        // overlaps what it is still writing. The run is also far longer than a single match and
        // than the window.
        QTest::newRow("a long run (overlapping matches)") << QByteArray(200000, 'a');
        QTest::newRow("a page") << pageLike(30, 1);
        QTest::newRow("random bytes (nothing to match)") << randomBytes(100000, 2);
        // The same bytes again just inside the window and just beyond it.
        const QByteArray block = randomBytes(1000, 3);
        // Deflate reaches back at most 32768 bytes. The second block starts at 32768, exactly that
        // far from the first, and may be coded as a match. The third starts at 65537, which is
        // 32769 after the second, so a match there would be one byte too far and could not be read
        // back.
        QTest::newRow("repeats at the window's edge")
            << block + randomBytes(32768 - 1000, 4) + block + randomBytes(32769 - 1000, 5) + block;
    }

    // Whatever bytes a page holds, zlib reads back exactly them.
    void deflatedContent()
    {
        QFETCH(QByteArray, data);
        ContentDeflater deflater;
        const QByteArray packed = deflater.compress(data);
        // Even empty content has to give a complete zlib stream, with its header and checksum.
        QVERIFY(!packed.isEmpty());
        QCOMPARE(inflated(packed, data.size()), data);
        // A loose limit on growth for content that does not compress. The 512 leaves room for the
        // fixed cost of a stream, which outweighs the content in the empty and one-byte cases.
        QVERIFY2(packed.size() <= 2 * data.size() + 512, qPrintable(QString::number(packed.size())));
        // The tag is wrapped in a QByteArray so that the text is compared and not two pointers.
        // Only this row has a demand on how well it packs, since the others include bytes that
        // cannot shrink.
        if (QByteArray(QTest::currentDataTag()) == "a page")
            QVERIFY2(packed.size() < data.size() / 2, qPrintable(QString::number(packed.size())));
    }

    // A run of streams, as a report's pages come: each stream's codes come from the ones before,
    // so a stream unlike those before (here bytes the earlier ones never had) must still be
    // read back; and the same streams compressed again give the same bytes.
    void deflatedStreamsInARow()
    {
        std::vector<QByteArray> streams;
        // Long enough to pass the rebuild interval three times, with a few streams beyond it, so
        // that codes made from earlier streams are actually used and replaced.
        for (int i = 0; i < 3 * ContentDeflater::RebuildInterval + 5; ++i) {
            if (i == 70)
                streams.push_back(randomBytes(20000, 7));
            else if (i % 17 == 3)
                streams.push_back(QByteArray(5000 + i, char('a' + i % 3)));
            else
                streams.push_back(pageLike(20 + i % 7, quint32(i)));
        }
        // Skewed counts before it: after a run of nothing but a few letters, a page of every byte.
        for (int i = 0; i < ContentDeflater::RebuildInterval; ++i)
            streams.push_back(QByteArray(4000, char('a' + i % 2)) + "bc");
        // Comes last so that the codes in force were shaped by streams of almost nothing but a and
        // b. Byte values absent from those must still have a code, or this stream could not be
        // written.
        streams.push_back(randomBytes(30000, 8));

        ContentDeflater first;
        ContentDeflater second;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // Both deflaters must see each stream in the same order, as their output depends on
            // what they compressed before. One skipped for either of them could change the bytes
            // of later ones.
            const QByteArray packed = first.compress(streams[i]);
            QVERIFY2(inflated(packed, streams[i].size()) == streams[i], qPrintable(QString::number(i)));
            QVERIFY2(second.compress(streams[i]) == packed, qPrintable(QString::number(i)));
        }
    }

    // Pages compressed aside in batches come back in order, as one deflater compresses them one
    // after another; one left with a batch in hand when it goes waits for it.
    void pagesCompressedAside()
    {
        // Pages are numbered through the whole run, so page i gets the same rows and seed as in
        // the expected list: batch(16, 16) begins with 11 rows and seed 16. The number also goes
        // into pageObject, which shows the order afterwards.
        const auto batch = [](int first, int count) {
            std::vector<PageCompression::Page> pages(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const QByteArray content = pageLike(10 + (first + i) % 5, quint32(first + i));
                pages[std::size_t(i)].content.assign(content.begin(), content.end());
                pages[std::size_t(i)].pageObject = first + i;
            }
            return pages;
        };
        ContentDeflater alone;
        std::vector<QByteArray> expected;
        for (int i = 0; i < 40; ++i)
            expected.push_back(alone.compress(pageLike(10 + i % 5, quint32(i))));

        PageCompression aside;
        // Nothing was handed over before this call, so there is nothing to give back yet.
        std::vector<PageCompression::Page> back = aside.exchange(batch(0, 16));
        QVERIFY(back.empty());
        back = aside.exchange(batch(16, 16));
        // The last batch is shorter than the others, and finish() has to return it together with
        // whatever is still outstanding. How pages are divided between this call and the one
        // before is not checked, only that the joined list has all 40 in order.
        std::vector<PageCompression::Page> rest = aside.finish(batch(32, 8));
        back.insert(back.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        QCOMPARE(back.size(), expected.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].pageObject, int(i));
            QVERIFY2(back[i].packed == expected[i], qPrintable(QString::number(i)));
        }

        // Destroyed without finish(), as when printing is abandoned. The test passes if the
        // destructor comes back without a crash or a hang.
        auto left = std::make_unique<PageCompression>();
        QVERIFY(left->exchange(batch(0, 16)).empty());
        left.reset();
    }

    void layoutInSteps()
    {
        QFETCH(int, rows);
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, levels);
        const GroupedRows data(rows, outer, inner);
        const ReportGeometry geometry(QPageLayout::Landscape, 8, 1, 3);
        std::vector<int> fields;
        for (int level = 0; level < levels; ++level)
            fields.push_back(level);
        const ReportLayout whole(data, fields, geometry);
        // Rounded down, and without allowing for headers, so it is an upper estimate of the
        // records on a page. It only sets the scale for the limit on reading below.
        const int perPage = int(geometry.bodyHeight() / geometry.rowHeight);

        for (const int step : {1, 7, 1000}) {
            // A fresh data set for each step size, because the one above has already been read to
            // the end by the whole layout and its count would say nothing.
            const GroupedRows counted(rows, outer, inner);
            ReportLayout stepped(counted, fields, geometry, 1);
            QVERIFY(stepped.complete() || stepped.readyPages() >= 1);
            // Checked before any call of layOut(), while only the constructor has read anything.
            // Reports of up to four pages' worth of records are left out, since reading all of
            // them would not show a fault.
            if (rows > 4 * perPage)
                QVERIFY2(counted.rowsRead() < 4 * perPage, qPrintable(QString::number(counted.rowsRead())));
            bool complete = stepped.complete();
            while (true) {
                QVERIFY(stepped.readyPages() <= whole.pageCount());
                // Goes through all ready pages again after each step, not just the new ones, so a
                // page altered by a later step is caught.
                for (int page = 0; page < stepped.readyPages(); ++page) {
                    QCOMPARE(stepped.firstItem(page), whole.firstItem(page));
                    QCOMPARE(stepped.endItem(page), whole.endItem(page));
                    QCOMPARE(stepped.continuedLevels(page), whole.continuedLevels(page));
                }
                // The way out comes after the comparisons, so the pages that the last step made
                // ready are checked too. A report already complete after construction passes
                // through once.
                if (complete)
                    break;
                complete = stepped.layOut(step);
            }
            QCOMPARE(stepped.pageCount(), whole.pageCount());
            QCOMPARE(stepped.itemCount(), whole.itemCount());
            // Page borders could agree while the items between them differ, so the items
            // themselves are compared as well.
            for (int index = 0; index < whole.itemCount(); ++index) {
                const ReportItem expected = whole.item(index);
                const ReportItem actual = stepped.item(index);
                QCOMPARE(actual.row, expected.row);
                QCOMPARE(int(actual.kind), int(expected.kind));
                QCOMPARE(int(actual.level), int(expected.level));
            }
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPrintModuleUnits)
#include "TestPrintModuleUnits.moc"
