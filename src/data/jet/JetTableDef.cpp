/*
 * Turns a table's chained definition pages into the columns, layout and index roots that row
 * readers work from. DefinitionStream joins the pages into one buffer and loads another page only
 * when a requested range passes its end. read() takes the header counts, then moves one running
 * offset through column entries, column names and index blocks, so a wrong width at one step
 * shifts everything after it. Sorting and layout come last, because names are matched to columns
 * by stored order.
 */
#include "JetTableDef.h"

#include "DataError.h"
#include "FieldType.h"
#include "JetBytes.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "JetTextDecoder.h"
#include "PageReader.h"

#include <algorithm>

namespace {

constexpr std::uint8_t DefinitionPageType = 0x02;
constexpr int ContinuationHeader = 8;
constexpr int MaxDefinitionPages = 256;
constexpr int MaxColumns = 256;
constexpr std::uint32_t MaxRealIndexes = 1000;
constexpr std::uint8_t FixedFlag = 0x01;
constexpr std::uint8_t AutoNumberFlag = 0x04;

/// The definition as one byte stream over its chain of pages, read only as far as needed.
class DefinitionStream
{
public:
    DefinitionStream(PageReader& pages, std::uint32_t first, const QString& table)
        : m_pages(pages), m_table(table), m_next(first)
    {
        // The first page keeps its header, so the format's header offsets count from the start of
        // that page.
        appendPage(0);
    }

    // The pointer holds only until the next call, which may grow the buffer and move it; take the
    // values out before asking again.
    const std::uint8_t* at(std::size_t offset, std::size_t length)
    {
        while (m_bytes.size() < offset + length)
            appendPage(ContinuationHeader);
        return m_bytes.data() + offset;
    }

private:
    void appendPage(int skip)
    {
        // A zero link ends the chain, so reaching it here means more bytes were asked for than the
        // chain holds.
        if (m_next == 0)
            JetErrors::damagedTable(m_table, QStringLiteral("definícia tabuľky je neúplná"));
        // A chain 5, 9, 5 stops here on the third append instead of growing the buffer with
        // repeated pages.
        if (std::find(m_visited.begin(), m_visited.end(), m_next) != m_visited.end())
            JetErrors::damagedTable(m_table, QStringLiteral("strany definície tabuľky tvoria slučku"));
        if (m_visited.size() >= MaxDefinitionPages)
            JetErrors::damagedTable(m_table, QStringLiteral("definícia tabuľky je neprimerane dlhá"));
        if (!m_pages.contains(m_next))
            JetErrors::damagedTable(
                m_table,
                QStringLiteral("definícia tabuľky odkazuje na stranu %1 za koncom súboru").arg(m_next));
        const PageReader::Page page = m_pages.page(m_next);
        if ((*page)[0] != DefinitionPageType)
            JetErrors::damagedTable(m_table,
                                    QStringLiteral("strana %1 nie je stranou definície tabuľky").arg(m_next));
        m_visited.push_back(m_next);
        m_bytes.insert(m_bytes.end(), page->begin() + skip, page->end());
        // The link is taken from the page itself, since the skipped header of a continuation page
        // never reaches m_bytes.
        m_next = JetBytes::u32(page->data() + 4);
    }

    PageReader& m_pages;
    // Held by reference, so the name passed in must outlive the stream.
    const QString& m_table;
    std::uint32_t m_next;
    std::vector<std::uint32_t> m_visited;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

int JetTableDef::naturalWidth(int type)
{
    switch (type) {
    case JetType::Byte:
        return 1;
    case JetType::Integer:
        return 2;
    case JetType::Long:
    case JetType::Single:
    case 0x12: // complex column of the ACE versions: a 32-bit key
        return 4;
    case JetType::Currency:
    case JetType::Double:
    case JetType::DateTime:
    case 0x13: // 64-bit integer of the ACE versions
        return 8;
    case JetType::Guid:
        return 16;
    case JetType::Numeric:
        return 17;
    // Text and Boolean also end here; with 0, read() lets the declared size decide the width.
    default:
        return 0;
    }
}

JetTableDef JetTableDef::read(PageReader& pages, const JetFormat& format, const JetTextDecoder& text,
                              std::uint32_t page, const QString& name)
{
    if (!pages.contains(page))
        JetErrors::damagedTable(name, QStringLiteral("definícia tabuľky je za koncom súboru"));
    DefinitionStream stream(pages, page, name);

    JetTableDef def;
    def.name = name;
    def.definitionPage = page;
    def.storedRowCount = JetBytes::u32(stream.at(format.tdefRowCountOffset, 4));
    def.variableColumnCount = JetBytes::u16(stream.at(format.tdefVarColumnCountOffset, 2));
    const int columnCount = JetBytes::u16(stream.at(format.tdefColumnCountOffset, 2));
    const std::uint32_t realIndexes = JetBytes::u32(stream.at(format.tdefRealIndexCountOffset, 4));
    def.usageMap = JetBytes::u32(stream.at(format.tdefUsageMapOffset, 4));
    // Checked before the counts size the column list and enter the offset calculation below, so a
    // damaged header cannot drive either.
    if (columnCount > MaxColumns || realIndexes > MaxRealIndexes)
        JetErrors::damagedTable(name, QStringLiteral("definícia tabuľky má nemožné počty stĺpcov a indexov"));

    // One entry per real index lies before the columns and is stepped over; the root pages come
    // from the blocks after the names.
    std::size_t offset =
        static_cast<std::size_t>(format.tdefColumnsStart) + realIndexes * format.realIndexEntrySize;
    def.columns.resize(static_cast<std::size_t>(columnCount));
    for (JetColumn& column : def.columns) {
        const std::uint8_t* entry = stream.at(offset, static_cast<std::size_t>(format.columnEntrySize));
        column.type = entry[0];
        column.columnNumber = entry[format.columnNumberOffset];
        column.varIndex = JetBytes::u16(entry + format.columnVarIndexOffset);
        const std::uint8_t flags = entry[format.columnFlagsOffset];
        column.fixed = (flags & FixedFlag) != 0;
        column.autoNumber = column.type == JetType::Long && (flags & AutoNumberFlag) != 0;
        column.fixedOffset = JetBytes::u16(entry + format.columnFixedOffsetOffset);
        column.size = column.type == JetType::Boolean ? 0 : JetBytes::u16(entry + format.columnSizeOffset);
        if (column.type == JetType::Numeric) {
            column.precision = entry[format.columnPrecisionOffset];
            column.scale = entry[format.columnScaleOffset];
        }
        // The size is in bytes: 100 gives 100 characters in Jet 3 but 50 in Jet 4, at two bytes
        // each.
        if (column.type == JetType::Text)
            column.textChars = format.jet3 ? column.size : column.size / 2;
        offset += static_cast<std::size_t>(format.columnEntrySize);
    }
    // Names follow all the entries in the same stored order, so this must run before the sort.
    // Each length counts bytes, not characters.
    for (JetColumn& column : def.columns) {
        const std::size_t lengthSize = static_cast<std::size_t>(format.columnNameLengthSize);
        const std::uint8_t* lengthField = stream.at(offset, lengthSize);
        const std::size_t length = format.jet3 ? lengthField[0] : JetBytes::u16(lengthField);
        offset += lengthSize;
        const std::uint8_t* bytes = stream.at(offset, length);
        column.name = format.jet3 ? text.decode(bytes, length) : JetTextDecoder::decodeUnicode(bytes, length);
        offset += length;
    }
    // If the chain ends inside the third of three blocks, the two already read are dropped too:
    // the list is complete or empty.
    try {
        for (std::uint32_t i = 0; i < realIndexes; ++i) {
            const std::uint8_t* block =
                stream.at(offset, static_cast<std::size_t>(format.realIndexBlockSize));
            def.indexes.push_back(
                {JetBytes::u32(block + format.realIndexRootOffset), block[format.realIndexFlagsOffset]});
            offset += static_cast<std::size_t>(format.realIndexBlockSize);
        }
    } catch (const DataError&) {
        // Only a witness of the row count is lost with them.
        def.indexes.clear();
    }

    // Columns sharing a number keep their stored order.
    std::stable_sort(def.columns.begin(), def.columns.end(),
                     [](const JetColumn& a, const JetColumn& b) { return a.columnNumber < b.columnNumber; });
    def.layout.resize(def.columns.size());
    // Fixed, variable, fixed gives ordinals 0, -1, 1. JetRowCracker compares the ordinal with a
    // row's own fixed count to spot columns the row predates.
    int fixedSeen = 0;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const JetColumn& column = def.columns[i];
        JetColumnLayout& layout = def.layout[i];
        if (column.fixed) {
            layout.fixedOrdinal = fixedSeen++;
            // A Long declared with size 2 still takes 4 bytes, so the bounds check covers the
            // whole value.
            layout.fixedWidth = std::max(column.size, naturalWidth(column.type));
        }
    }
    return def;
}
