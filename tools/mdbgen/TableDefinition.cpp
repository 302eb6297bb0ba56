/*
 * Checks a table layout, gives each column its place in a row and serialises the result as
 * table-definition pages. The constructor does all checking and numbering and nothing changes
 * afterwards, so the const methods can be called again with other row counts or map pointers.
 * stream() builds the definition as one run of bytes, pageCount() measures it and pages() cuts it
 * up. A caller needs pageCount() first, to know how many page numbers to pass to pages().
 */
#include "TableDefinition.h"

#include "LittleEndian.h"
#include "MdbgenError.h"
#include "NameRules.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int HeaderSize = 0x3F;
constexpr int DescriptorSize = 25;
// Each page after the first opens with 8 bytes of its own: page type, free space and the number of
// the next page. On the first page these fields lie inside the definition header.
constexpr int ContinuationHeader = 8;
constexpr std::uint32_t FormatConstant = 1625;

// Column flags in the descriptor.
constexpr std::uint8_t FixedLength = 0x01;
constexpr std::uint8_t Updatable = 0x02;
constexpr std::uint8_t AutoIncrement = 0x04;
constexpr std::uint8_t CompressedUnicode = 0x01;

QString quoted(const QString& name)
{
    return u"\"%1\""_s.arg(name);
}

} // namespace

TableDefinition::TableDefinition(const TableLayout& spec, bool system) : name_(spec.name), system_(system)
{
    const QString table = u"table %1"_s.arg(quoted(spec.name));
    if (const QString problem = namerules::problem(spec.name); !problem.isEmpty())
        throw MdbgenError(u"%1: %2"_s.arg(table, problem));
    if (spec.columns.empty())
        throw MdbgenError(u"%1: a table needs at least one column"_s.arg(table));
    // Readers take the column number and the null-mask bit from one byte.
    if (spec.columns.size() > 255)
        throw MdbgenError(
            u"%1: %2 columns; a table has at most 255"_s.arg(table, QString::number(spec.columns.size())));

    QSet<QString> seen;
    for (const ColumnSpec& c : spec.columns) {
        const QString where = u"%1, column %2"_s.arg(table, quoted(c.name));
        if (const QString problem = namerules::problem(c.name); !problem.isEmpty())
            throw MdbgenError(u"%1: %2"_s.arg(where, problem));
        // Names are compared by their key, so two different spellings that share a key count as
        // duplicates.
        const QString key = namerules::key(c.name);
        if (seen.contains(key))
            throw MdbgenError(u"%1: a second column of that name"_s.arg(where));
        seen.insert(key);
        if (c.type == ColumnType::Text && (c.size < 1 || c.size > 255))
            throw MdbgenError(u"%1: size %2; a text column holds 1 to 255 characters"_s.arg(
                where, QString::number(c.size)));
        if (c.type == ColumnType::Binary && (c.size < 1 || c.size > 510))
            throw MdbgenError(
                u"%1: size %2; a binary column holds 1 to 510 bytes"_s.arg(where, QString::number(c.size)));
        if (c.type == ColumnType::AutoNumber) {
            // The initial -1 means that no autonumber column has been seen yet.
            if (autoNumberColumn_ >= 0)
                throw MdbgenError(u"%1: a table has at most one autonumber column"_s.arg(where));
            autoNumberColumn_ = static_cast<int>(columns_.size());
        }

        Column column;
        column.spec = c;
        column.number = static_cast<int>(columns_.size());
        // Decided once here, since both the descriptor flag and RowEncoder's choice to compress
        // depend on it.
        column.compressible =
            !system && spec.unicodeCompression && (c.type == ColumnType::Text || c.type == ColumnType::Memo);
        if (columntype::isVariable(c.type)) {
            // Read before the push, so slots count from 0. For Long, Text, Double, Memo the
            // varIndex values are 0, 0, 1, 1: slots for Text and Memo, preceding counts for the
            // other two.
            column.varIndex = static_cast<int>(variableColumns_.size());
            variableColumns_.push_back(column.number);
            if (columntype::isLongValue(c.type))
                longValueColumns_.push_back(column.number);
        } else {
            // Jet records in a fixed column's slot field how many variable columns precede it.
            column.varIndex = static_cast<int>(variableColumns_.size());
            // A Yes/No value lives in the null mask and takes no room. Long, Yes/No, Double get
            // the offsets 0, 0 and 4, and the area is 12 bytes long.
            if (c.type != ColumnType::Boolean) {
                column.fixedOffset = fixedAreaSize_;
                fixedAreaSize_ += columntype::fixedSize(c.type);
            }
        }
        columns_.push_back(column);
    }
}

// Writes the header, one descriptor per column, the column names, the long-value entries and an
// end mark. The length depends only on the columns, never on the arguments, and pageCount() relies
// on that.
std::vector<std::uint8_t> TableDefinition::stream(std::uint32_t rowCount, std::uint32_t lastAutoNumber,
                                                  const TableMaps& maps) const
{
    std::vector<std::uint8_t> b(HeaderSize, 0);
    b[0] = 0x02;
    b[1] = 0x01;
    le::put32(&b[0x0C], FormatConstant);
    le::put32(&b[0x10], rowCount);
    le::put32(&b[0x14], lastAutoNumber);
    b[0x18] = 0x01;
    b[0x28] = system_ ? 0x53 : 0x4E;
    le::put16(&b[0x29], static_cast<std::uint16_t>(columnCount()));
    le::put16(&b[0x2B], static_cast<std::uint16_t>(variableColumns_.size()));
    le::put16(&b[0x2D], static_cast<std::uint16_t>(columnCount()));
    le::put32(&b[0x37], maps.ownedPages);
    le::put32(&b[0x3B], maps.freePages);

    for (const Column& c : columns_) {
        std::uint8_t d[DescriptorSize] = {};
        const ColumnType type = c.spec.type;
        d[0] = static_cast<std::uint8_t>(columntype::jetCode(type));
        le::put32(d + 0x01, FormatConstant);
        le::put16(d + 0x05, static_cast<std::uint16_t>(c.number));
        le::put16(d + 0x07, static_cast<std::uint16_t>(c.varIndex));
        le::put16(d + 0x09, static_cast<std::uint16_t>(c.number));
        if (type == ColumnType::Text || type == ColumnType::Memo) {
            // Sort order 1033 "General", version 0.
            d[0x0B] = 0x09;
            d[0x0C] = 0x04;
        }
        const bool variable = columntype::isVariable(type);
        // Every column is marked updatable; the fixed-length bit must agree with the way
        // RowEncoder places the value.
        d[0x0F] = static_cast<std::uint8_t>(Updatable | (variable ? 0 : FixedLength) |
                                            (type == ColumnType::AutoNumber ? AutoIncrement : 0));
        d[0x10] = c.compressible ? CompressedUnicode : 0;
        le::put16(d + 0x15, static_cast<std::uint16_t>(c.fixedOffset));
        // The field is in bytes, so a text of 50 characters records 100.
        int length = columntype::fixedSize(type);
        if (type == ColumnType::Text)
            length = 2 * c.spec.size;
        else if (type == ColumnType::Binary)
            length = c.spec.size;
        else if (type == ColumnType::Boolean)
            length = 1;
        le::put16(d + 0x17, static_cast<std::uint16_t>(length));
        b.insert(b.end(), d, d + DescriptorSize);
    }
    // Names follow in descriptor order, each after its length in bytes: "Id" is preceded by 4.
    for (const Column& c : columns_) {
        le::append16(b, static_cast<std::uint16_t>(2 * c.spec.name.size()));
        for (const QChar ch : c.spec.name)
            le::append16(b, ch.unicode());
    }
    for (std::size_t i = 0; i < longValueColumns_.size(); ++i) {
        le::append16(b, static_cast<std::uint16_t>(longValueColumns_[i]));
        // A missing pair is written as zeros instead of being skipped, which keeps the length the
        // same when the maps are not known yet.
        const auto& pair = i < maps.longValueColumns.size() ? maps.longValueColumns[i]
                                                            : std::pair<std::uint32_t, std::uint32_t>{};
        le::append32(b, pair.first);
        le::append32(b, pair.second);
    }
    // Ends the list of long-value entries; it cannot be mistaken for a column number, as those
    // stay below 255.
    le::append16(b, 0xFFFF);
    // Filled in last, because the total, header and end mark included, is known only now.
    le::put32(&b[0x08], static_cast<std::uint32_t>(b.size()));
    return b;
}

// Builds the whole stream with placeholder arguments just to measure it.
int TableDefinition::pageCount() const
{
    const std::size_t length = stream(0, 0, {}).size();
    if (length <= jet::PageSize)
        return 1;
    const std::size_t perPage = jet::PageSize - ContinuationHeader;
    // Rounds up. With 4096-byte pages, a stream of 9000 bytes leaves 4904 after the first page,
    // which needs two more at 4088 each, so the result is 3.
    return 1 + static_cast<int>((length - jet::PageSize + perPage - 1) / perPage);
}

// Needs exactly pageCount() numbers: with fewer, the end of the definition would be dropped.
std::vector<Page> TableDefinition::pages(const std::vector<std::uint32_t>& numbers, std::uint32_t rowCount,
                                         std::uint32_t lastAutoNumber, const TableMaps& maps) const
{
    const std::vector<std::uint8_t> s = stream(rowCount, lastAutoNumber, maps);
    std::vector<Page> out;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Page page{};
        const std::size_t header = i == 0 ? 0 : ContinuationHeader;
        const std::size_t chunk = std::min(s.size() - pos, jet::PageSize - header);
        std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(pos), chunk,
                    page.begin() + static_cast<std::ptrdiff_t>(header));
        pos += chunk;
        // Set after the copy. The first page gets the bytes it already had from the stream; later
        // pages get theirs only here.
        page[0] = 0x02;
        page[1] = 0x01;
        const int used = static_cast<int>(header + chunk);
        // A full page would give -8, so the free space is held at 0; 1000 used bytes of 4096 give
        // 3088.
        le::put16(page.data() + 2, static_cast<std::uint16_t>(std::max(0, jet::PageSize - used - 8)));
        // Links to the next page in the list; 0 ends the chain.
        le::put32(page.data() + 4, i + 1 < numbers.size() ? numbers[i + 1] : 0);
        out.push_back(page);
    }
    return out;
}
