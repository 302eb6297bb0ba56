/*
 * Finds the parts of a stored row and checks that its offsets stay inside it. The constructor
 * turns the table definition into per-column places and check lists once, so that the work per row
 * is small. open() then locates the null mask, the variable-column count and, for Jet 3, the
 * decoded offsets. wellFormed() relies on what open() stored and may be called only after it
 * returned true. The row is not copied, so its bytes must outlive the use of the cracker.
 */
#include "JetRowCracker.h"

#include "FieldType.h"
#include "JetBytes.h"
#include "JetFormat.h"
#include "JetTableDef.h"
#include "JetValueReader.h"

#include <algorithm>

JetRowCracker::JetRowCracker(const JetFormat& format, const JetTableDef& def)
    : m_format(format), m_jet3(format.jet3), m_tableVariableCount(def.variableColumnCount)
{
    int fixedColumns = 0;
    m_places.resize(def.columns.size());
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const JetColumn& column = def.columns[i];
        const JetColumnLayout& layout = def.layout[i];
        Place& place = m_places[i];
        place.fixed = column.fixed;
        // The mask has one bit per column number, lowest bit first: column 10 is bit 2 of byte 1,
        // mask value 4.
        place.maskByte = column.columnNumber / 8;
        place.maskBit = static_cast<std::uint8_t>(1 << (column.columnNumber % 8));
        place.size = column.size;
        place.varIndex = column.varIndex;
        if (column.fixed) {
            place.fixedOrdinal = layout.fixedOrdinal;
            // Fixed offsets count from the end of the leading column count, whose size is added to
            // get a position in the row.
            place.fixedStart = format.rowColumnCountSize + column.fixedOffset;
            place.fixedEnd = place.fixedStart + layout.fixedWidth;
            fixedColumns = std::max(fixedColumns, layout.fixedOrdinal + 1);
        } else {
            place.longValue = column.type == JetType::Memo || column.type == JetType::Ole;
            place.minimumWidth = JetTableDef::naturalWidth(column.type);
            m_variableColumns.push_back(static_cast<int>(i));
        }
    }
    for (const int column : m_variableColumns) {
        const Place& place = m_places[static_cast<std::size_t>(column)];
        VariableCheck check;
        check.varIndex = place.varIndex;
        check.maskByte = place.maskByte;
        check.maskBit = place.maskBit;
        // The long-value test comes first, so such a column gets its header checked rather than a
        // width. Types without a natural width need only their bounds checked.
        check.kind = place.longValue          ? VariableCheck::LongValue
                     : place.minimumWidth > 0 ? VariableCheck::MinimumWidth
                                              : VariableCheck::Bounds;
        check.minimumWidth = place.minimumWidth;
        m_variableChecks.push_back(check);
    }
    // Sorted by index so that wellFormed() can stop at the first column the row does not hold.
    std::stable_sort(m_variableChecks.begin(), m_variableChecks.end(),
                     [](const VariableCheck& a, const VariableCheck& b) { return a.varIndex < b.varIndex; });
    // Dense means the indexes are exactly 0, 1, 2 and so on; 0, 2 is not dense, nor is a repeated
    // index. Only then can one walk over the two-byte Jet 4 offsets stand in for a check per
    // column.
    bool dense = !m_jet3;
    for (std::size_t k = 0; dense && k < m_variableChecks.size(); ++k)
        dense = m_variableChecks[k].varIndex == static_cast<int>(k);
    if (dense) {
        m_denseVariables = static_cast<int>(m_variableChecks.size());
        for (const VariableCheck& check : m_variableChecks) {
            // Bounds are covered by the walk over the offsets, so only checks on the value itself
            // remain.
            if (check.kind != VariableCheck::Bounds)
                m_valueChecks.push_back(check);
        }
    }
    // Entry k is how far the first k fixed columns reach into the row. Column ends of 6, 14 and 10
    // give 0, 6, 14, 14.
    m_fixedEndByCount.assign(static_cast<std::size_t>(fixedColumns) + 1, 0);
    for (const Place& place : m_places) {
        if (place.fixed)
            m_fixedEndByCount[static_cast<std::size_t>(place.fixedOrdinal) + 1] = place.fixedEnd;
    }
    // The running maximum covers columns that lie out of order and ordinals without a column.
    for (std::size_t k = 1; k < m_fixedEndByCount.size(); ++k)
        m_fixedEndByCount[k] = std::max(m_fixedEndByCount[k], m_fixedEndByCount[k - 1]);
}

// Reads the row from its end backwards: null mask, variable-column count, offsets. Each size is
// checked before the bytes it covers are read. After false the members are only partly updated and
// must not be used.
bool JetRowCracker::open(const std::uint8_t* row, int size)
{
    m_row = row;
    m_size = size;
    const int countSize = m_format.rowColumnCountSize;
    if (size < countSize)
        return false;
    // This is the row's own count, which can differ from the number of columns in the definition.
    const int columnCount = m_format.jet3 ? row[0] : JetBytes::u16(row);
    // Rounded up to whole bytes: 9 columns take 2.
    m_maskSize = (columnCount + 7) / 8;
    m_maskStart = size - m_maskSize;
    if (countSize + m_maskSize > size)
        return false;
    m_varCount = 0;
    // The count and offsets are looked for only if the table has variable columns; otherwise all
    // the row's columns count as fixed.
    if (m_tableVariableCount > 0) {
        if (!m_format.jet3) {
            if (countSize + m_maskSize + 2 > size)
                return false;
            m_varCount = JetBytes::u16(row + m_maskStart - 2);
            // There is one offset more than there are columns, the last being the end of the data:
            // 3 columns need 4 offsets, or 8 bytes.
            if (countSize + m_maskSize + 2 + 2 * (m_varCount + 1) > size)
                return false;
        } else {
            if (countSize + m_maskSize + 1 > size)
                return false;
            m_varCount = row[m_maskStart - 1];
            // The offsets are single bytes; a jump table before the count says at which
            // variable columns the offsets pass another 256 bytes. Read as the other readers do.
            const int rowEnd = size - 1;
            // With 600 bytes and a 1-byte mask, the mask is at 599, the count at 598, two jump
            // bytes at 597 and 596, and the first offset at 595.
            int jumps = (size - 1) / 256;
            const int columnPointer = rowEnd - m_maskSize - jumps - 1;
            // The offsets run downwards from columnPointer and must not reach into the leading
            // column count.
            if (columnPointer - m_varCount < countSize)
                return false;
            // If the offset table itself begins in a lower 256-byte block, the last jump cannot
            // apply. For 520 bytes, a 1-byte mask and 5 variable columns, 510 / 256 is 1, so one
            // of two jumps is dropped; columnPointer stays as it was.
            if ((columnPointer - m_varCount) / 256 < jumps)
                --jumps;
            int jumpsUsed = 0;
            for (int i = 0; i <= m_varCount; ++i) {
                // A loop, not a single test, since several jumps may name the same column. After
                // one jump a stored 16 means 272.
                while (jumpsUsed < jumps && i == row[rowEnd - m_maskSize - jumpsUsed - 1])
                    ++jumpsUsed;
                m_jet3Offsets[i] = static_cast<std::uint16_t>(row[columnPointer - i] + jumpsUsed * 256);
            }
        }
    }
    // Keeps the subtraction below from going negative.
    if (m_varCount > columnCount)
        return false;
    m_fixedCount = columnCount - m_varCount;
    return true;
}

bool JetRowCracker::wellFormed() const
{
    // A row may hold more fixed columns than the definition describes; the index is capped at the
    // last entry of the table.
    const std::size_t fixedPresent =
        std::min(static_cast<std::size_t>(std::max(m_fixedCount, 0)), m_fixedEndByCount.size() - 1);
    if (m_fixedEndByCount[fixedPresent] > m_size)
        return false;
    if (m_denseVariables > 0) {
        // Every column starts where the one before it ends: the offsets must not fall, and the
        // last end must lie in the row.
        const int count = std::min(m_denseVariables, m_varCount);
        if (count > 0) {
            // The count takes the two bytes before the mask, so the first offset is at m_maskStart
            // - 4 and each later one lies two bytes lower. open() has checked that count + 1
            // offsets fit.
            const std::uint8_t* offset = m_row + m_maskStart - 4;
            int previous = offset[0] | (offset[1] << 8);
            for (int i = 1; i <= count; ++i) {
                offset -= 2;
                const int next = offset[0] | (offset[1] << 8);
                if (next < previous)
                    return false;
                previous = next;
            }
            // As the offsets do not fall, checking the last against the size covers all of them.
            if (previous > m_size)
                return false;
        }
        for (const VariableCheck& check : m_valueChecks) {
            if (check.varIndex >= m_varCount)
                break;
            if (!valueFits(check))
                return false;
        }
        return true;
    }
    // Where a column's offsets follow the one before it, its start is that one's end.
    int knownIndex = -1;
    int knownOffset = 0;
    for (const VariableCheck& check : m_variableChecks) {
        if (check.varIndex >= m_varCount)
            break;
        // Neighbouring columns share an offset, so it is looked up again only after a gap or a
        // repeated index.
        const int start = check.varIndex == knownIndex ? knownOffset : variableOffset(check.varIndex);
        const int end = variableOffset(check.varIndex + 1);
        knownIndex = check.varIndex + 1;
        knownOffset = end;
        if (start > end || end > m_size)
            return false;
        if (check.kind != VariableCheck::Bounds && !valueFits(check, start, end))
            return false;
    }
    return true;
}

bool JetRowCracker::valueFits(const VariableCheck& check) const
{
    return valueFits(check, variableOffset(check.varIndex), variableOffset(check.varIndex + 1));
}

bool JetRowCracker::valueFits(const VariableCheck& check, int start, int end) const
{
    const int size = end - start;
    // An empty value, a column beyond the row's mask or a clear mask bit leaves no value to check.
    // A set bit marks a value that is present.
    if (size == 0 || check.maskByte >= m_maskSize ||
        (m_row[m_maskStart + check.maskByte] & check.maskBit) == 0)
        return true;
    return check.kind == VariableCheck::LongValue ? JetValueReader::longValueHeaderValid(m_row + start, size)
                                                  : size >= check.minimumWidth;
}
