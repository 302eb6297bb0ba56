/*
 * Encodes one table row at a time into the Jet 4 layout that a TableDefinition describes. encode()
 * makes two passes: the first checks the cells, writes fixed values straight into row_ and
 * collects variable values in payload_ with a Variable record per slot; the second, run once the
 * row size is settled, appends those values or their long-value headers and then the trailer. The
 * buffers are members reused between calls, so a new call overwrites the row returned before.
 * Values too long for the row go to a LongValueStore, which is why flush() has to follow the last
 * row.
 */
#include "RowEncoder.h"

#include "JetText.h"
#include "LittleEndian.h"
#include "MdbgenError.h"
#include "TableDefinition.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Both flags sit in the top byte of a long value's 32-bit length word, which is free because
// MaxLongValue keeps lengths within 24 bits. With neither flag set, the value is stored as a
// chain.
constexpr std::uint8_t InlineFlag = 0x80;
constexpr std::uint8_t SingleRowFlag = 0x40;
constexpr int LongValueHeader = 12;

QString typeWord(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
        return u"Yes/No"_s;
    case ColumnType::AutoNumber:
        return u"autonumber"_s;
    default:
        return columntype::name(type);
    }
}

[[noreturn]] void mismatch(ColumnType type)
{
    throw MdbgenError(u"the value is not of the kind a %1 column holds"_s.arg(typeWord(type)));
}

// Both bounds are inclusive. The narrowing casts in encodeFixed() rely on this check to keep the
// value unchanged.
std::int64_t integerIn(const Cell& cell, ColumnType type, std::int64_t low, std::int64_t high)
{
    const auto* v = std::get_if<std::int64_t>(&cell);
    if (!v)
        mismatch(type);
    if (*v < low || *v > high) {
        throw MdbgenError(
            u"%1 does not fit a %2 column (%3 to %4)"_s.arg(*v).arg(typeWord(type)).arg(low).arg(high));
    }
    return *v;
}

// Integer cells are accepted as well, so a whole number can go into a Single or Double column;
// beyond 2^53 in magnitude the conversion may round.
double realOf(const Cell& cell, ColumnType type)
{
    if (const auto* i = std::get_if<std::int64_t>(&cell))
        return static_cast<double>(*i);
    const auto* d = std::get_if<double>(&cell);
    if (!d)
        mismatch(type);
    if (!std::isfinite(*d))
        throw MdbgenError(u"a %1 column holds only finite numbers"_s.arg(typeWord(type)));
    return *d;
}

} // namespace

// The definition is kept by reference and must outlive the encoder. Columns without a long-value
// store keep -1 in storeOfColumn_.
RowEncoder::RowEncoder(const TableDefinition& definition, PageFile& file)
    : definition_(definition), storeOfColumn_(definition.columnCount(), -1),
      variables_(definition.variableColumns().size())
{
    for (const int column : definition.longValueColumns()) {
        storeOfColumn_[column] = static_cast<int>(stores_.size());
        stores_.emplace_back(file);
    }
}

// Expects row_ and mask_ already sized and zeroed by encode(). NULL cells never get here, so their
// bytes stay zero and their mask bit stays clear.
void RowEncoder::encodeFixed(int column, const Cell& cell)
{
    const auto& c = definition_.columns()[column];
    // The 2 skips the column count that opens the row.
    std::uint8_t* at = row_.data() + 2 + c.fixedOffset;
    switch (c.spec.type) {
    case ColumnType::Boolean: {
        const auto* b = std::get_if<bool>(&cell);
        if (!b)
            mismatch(c.spec.type);
        // The mask bit is the value itself: column 10 uses bit 2 of byte 1, that is 0x04. The
        // return below keeps false from reaching the end of the function, where the bit is set for
        // every other type.
        if (*b)
            mask_[column / 8] |= static_cast<std::uint8_t>(1u << (column % 8));
        return;
    }
    case ColumnType::Byte:
        *at = static_cast<std::uint8_t>(integerIn(cell, c.spec.type, 0, 255));
        break;
    case ColumnType::Integer:
        // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF.
        le::put16(at, static_cast<std::uint16_t>(integerIn(cell, c.spec.type, -32768, 32767)));
        break;
    case ColumnType::Long:
    case ColumnType::AutoNumber:
        le::put32(at, static_cast<std::uint32_t>(integerIn(cell, c.spec.type,
                                                           std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max())));
        break;
    case ColumnType::Currency: {
        const auto* v = std::get_if<Currency>(&cell);
        if (!v)
            mismatch(c.spec.type);
        le::put64(at, static_cast<std::uint64_t>(v->units));
        break;
    }
    case ColumnType::Single: {
        const double v = realOf(cell, c.spec.type);
        // The range is tested before the cast because converting an out-of-range double to float
        // is undefined; 1e39 is refused here.
        if (std::fabs(v) > std::numeric_limits<float>::max())
            throw MdbgenError(u"%1 does not fit a single column"_s.arg(v));
        le::putF32(at, static_cast<float>(v));
        break;
    }
    case ColumnType::Double:
        le::putF64(at, realOf(cell, c.spec.type));
        break;
    case ColumnType::DateTime: {
        const auto* v = std::get_if<OleDate>(&cell);
        if (!v)
            mismatch(c.spec.type);
        le::putF64(at, v->days);
        break;
    }
    default:
        break;
    }
    mask_[column / 8] |= static_cast<std::uint8_t>(1u << (column % 8));
}

// Appends the value to payload_ and notes where it lies instead of writing to row_, because
// whether a long value stays in the row is decided only after all cells have been read.
void RowEncoder::encodeVariable(int column, const Cell& cell)
{
    const auto& c = definition_.columns()[column];
    Variable& v = variables_[c.varIndex];
    v.present = true;
    v.longValue = columntype::isLongValue(c.spec.type);
    v.store = storeOfColumn_[column];
    v.offset = payload_.size();
    switch (c.spec.type) {
    case ColumnType::Text:
    case ColumnType::Memo: {
        const auto* s = std::get_if<QString>(&cell);
        if (!s)
            mismatch(c.spec.type);
        // The size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
        // counts as two.
        if (c.spec.type == ColumnType::Text && s->size() > c.spec.size) {
            throw MdbgenError(
                u"a text of %1 characters is longer than the column's size of %2"_s.arg(s->size()).arg(
                    c.spec.size));
        }
        const bool compress = c.compressible && (c.spec.type == ColumnType::Text ||
                                                 s->size() <= jettext::MaxCompressedMemoChars);
        jettext::append(payload_, *s, compress);
        break;
    }
    case ColumnType::Binary:
    case ColumnType::Ole: {
        const auto* b = std::get_if<QByteArray>(&cell);
        if (!b)
            mismatch(c.spec.type);
        if (c.spec.type == ColumnType::Binary && b->size() > c.spec.size)
            throw MdbgenError(
                u"%1 bytes do not fit the column's size of %2"_s.arg(b->size()).arg(c.spec.size));
        payload_.insert(payload_.end(), b->begin(), b->end());
        break;
    }
    default:
        break;
    }
    // Measured after encoding, so the limits below apply to stored bytes and not to characters.
    v.size = payload_.size() - v.offset;
    if (v.longValue && v.size > static_cast<std::size_t>(MaxLongValue)) {
        throw MdbgenError(u"a value of %1 bytes is longer than a %2 column holds (16 MiB)"_s.arg(v.size).arg(
            typeWord(c.spec.type)));
    }
    // An empty value has no long-value row to go to.
    v.inlined = v.longValue && v.size <= static_cast<std::size_t>(MaxInlineLongValue) &&
                (!c.spec.outOfRow || v.size == 0);
    // Set for an empty value too; this bit is what tells an empty text from NULL, since both take
    // no data bytes in a Text column.
    mask_[column / 8] |= static_cast<std::uint8_t>(1u << (column % 8));
}

// Must add up exactly what encode() appends later. With a fixed area of 4 bytes, two columns and
// one of them a text of 5 bytes, the row takes 2 + 4 + 1 + 6 + 5 = 18 bytes.
std::size_t RowEncoder::rowSize() const
{
    std::size_t size = 2 + static_cast<std::size_t>(definition_.fixedAreaSize()) + mask_.size();
    // End of data, one offset for every slot including NULL ones, and the variable column count.
    if (!variables_.empty())
        size += 2 + 2 * variables_.size() + 2;
    for (const Variable& v : variables_) {
        if (!v.present)
            continue;
        // The 12-byte header is paid wherever the long value lives; only an inlined one adds its
        // own bytes.
        size += v.longValue ? LongValueHeader + (v.inlined ? v.size : 0) : v.size;
    }
    return size;
}

std::span<const std::uint8_t> RowEncoder::encode(std::span<const Cell> cells)
{
    const auto& columns = definition_.columns();
    if (cells.size() != columns.size()) {
        throw MdbgenError(u"%1 values for %2 columns"_s.arg(cells.size()).arg(columns.size()));
    }
    row_.assign(2 + static_cast<std::size_t>(definition_.fixedAreaSize()), 0);
    le::put16(row_.data(), static_cast<std::uint16_t>(columns.size()));
    mask_.assign(static_cast<std::size_t>(definition_.nullMaskSize()), 0);
    payload_.clear();
    // Without this reset, a NULL cell would leave the previous row's record marked present in its
    // slot.
    std::fill(variables_.begin(), variables_.end(), Variable{});

    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const Cell& cell = cells[static_cast<std::size_t>(i)];
        try {
            if (std::holds_alternative<std::monostate>(cell)) {
                // The mask bit already carries the value of a Yes/No column, which leaves no way
                // to express NULL.
                if (columns[i].spec.type == ColumnType::Boolean)
                    throw MdbgenError(u"a Yes/No column cannot be NULL"_s);
                continue;
            }
            if (columntype::isVariable(columns[i].spec.type))
                encodeVariable(i, cell);
            else
                encodeFixed(i, cell);
        } catch (const MdbgenError& e) {
            // Rethrown with the same message, adding the column's name, which the encoding
            // functions do not report.
            throw ColumnError(columns[i].spec.name, e.message());
        }
    }

    // Small memos live in the row unless the row would be too long; then the largest move out.
    while (rowSize() > static_cast<std::size_t>(MaxRowSize)) {
        // Anything not inlined counts as 0, so Text and Binary values are never chosen; on a tie
        // the first slot wins. Each pass moves one value out and saves its data bytes while the
        // header stays, so the loop ends.
        auto largest =
            std::max_element(variables_.begin(), variables_.end(), [](const Variable& a, const Variable& b) {
                return (a.inlined ? a.size : 0) < (b.inlined ? b.size : 0);
            });
        if (largest == variables_.end() || !largest->inlined || largest->size == 0)
            break;
        largest->inlined = false;
    }
    // Checked before any long value is handed to a store, so a refused row leaves no data behind
    // there. It also keeps every offset below within 16 bits.
    if (const std::size_t size = rowSize(); size > static_cast<std::size_t>(MaxRowSize)) {
        throw MdbgenError(
            u"the row takes %1 bytes; Jet rows hold at most %2 (use memo columns for long texts)"_s.arg(size)
                .arg(MaxRowSize));
    }

    // Offsets count from the start of the row. After a fixed area of 4 bytes the first slot starts
    // at 6, and if it holds 5 bytes the next starts at 11. A NULL slot still gets an offset, equal
    // to that of the slot after it.
    std::vector<std::uint16_t> offsets(variables_.size());
    for (std::size_t slot = 0; slot < variables_.size(); ++slot) {
        offsets[slot] = static_cast<std::uint16_t>(row_.size());
        const Variable& v = variables_[slot];
        if (!v.present)
            continue;
        const auto data = std::span<const std::uint8_t>(payload_).subspan(v.offset, v.size);
        if (!v.longValue) {
            row_.insert(row_.end(), data.begin(), data.end());
            continue;
        }
        std::uint8_t header[LongValueHeader] = {};
        // The length word joins size and flag: 10 inlined bytes give 0x8000000A. The pointer in
        // bytes 4 to 7 is filled only for values outside the row, and the last four bytes stay
        // zero.
        std::uint32_t length = static_cast<std::uint32_t>(v.size);
        if (v.inlined) {
            length |= static_cast<std::uint32_t>(InlineFlag) << 24;
        } else if (v.size <= static_cast<std::size_t>(LongValueStore::MaxSingleRow)) {
            length |= static_cast<std::uint32_t>(SingleRowFlag) << 24;
            le::put32(header + 4, stores_[v.store].storeRow(data));
        } else {
            le::put32(header + 4, stores_[v.store].storeChain(data));
        }
        le::put32(header, length);
        row_.insert(row_.end(), header, header + LongValueHeader);
        if (v.inlined)
            row_.insert(row_.end(), data.begin(), data.end());
    }
    if (!variables_.empty()) {
        // The size is read before the append grows the row, so it marks the end of the variable
        // data.
        le::append16(row_, static_cast<std::uint16_t>(row_.size()));
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            le::append16(row_, *it);
        le::append16(row_, static_cast<std::uint16_t>(variables_.size()));
    }
    row_.insert(row_.end(), mask_.begin(), mask_.end());
    return row_;
}

// encode() does not call this, so the caller must do so after the last row.
void RowEncoder::flush()
{
    for (LongValueStore& store : stores_)
        store.flush();
}
