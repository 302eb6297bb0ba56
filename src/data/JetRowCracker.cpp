/*
 * Works out where each column's value lies in one stored row, without copying or decoding it.
 * open() reads the counts at both ends of the row and must succeed before span() or wellFormed()
 * is used. span() combines those counts with the table definition, and wellFormed() runs it over
 * every column. The row's bytes are borrowed, so they must outlive the use of the object.
 */
#include "JetRowCracker.h"

#include "FieldType.h"
#include "JetBytes.h"
#include "JetFormat.h"
#include "JetTableDef.h"
#include "JetValueReader.h"

JetRowCracker::JetRowCracker(const JetFormat& format, const JetTableDef& def) : m_format(format), m_def(def)
{}

bool JetRowCracker::open(const std::uint8_t* row, int size)
{
    m_row = row;
    m_size = size;
    const int countSize = m_format.rowColumnCountSize;
    if (size < countSize)
        return false;
    const int columnCount = m_format.jet3 ? row[0] : JetBytes::u16(row);
    // One bit per column, rounded up to whole bytes: 9 columns take 2.
    m_maskSize = (columnCount + 7) / 8;
    if (countSize + m_maskSize > size)
        return false;
    m_varCount = 0;
    if (m_def.variableColumnCount > 0) {
        const int tail = size - m_maskSize; // first byte of the null mask
        if (!m_format.jet3) {
            if (countSize + m_maskSize + 2 > size)
                return false;
            m_varCount = JetBytes::u16(row + tail - 2);
            // There is one offset more than there are variable columns; the extra one marks the
            // end of the last value.
            if (countSize + m_maskSize + 2 + 2 * (m_varCount + 1) > size)
                return false;
        } else {
            if (countSize + m_maskSize + 1 > size)
                return false;
            m_varCount = row[tail - 1];
            // The offsets are single bytes; a jump table before the count says at which
            // variable columns the offsets pass another 256 bytes. Read as the other readers do.
            const int rowEnd = size - 1;
            int jumps = (size - 1) / 256;
            const int columnPointer = rowEnd - m_maskSize - jumps - 1;
            if (columnPointer - m_varCount < countSize)
                return false;
            // The trailer's own bytes can push the estimate one too high. With 258 bytes, a 1-byte
            // mask and 2 variable columns, jumps starts at 1 and columnPointer is 254; 252 / 256
            // is 0, so no jump remains.
            if ((columnPointer - m_varCount) / 256 < jumps)
                --jumps;
            int jumpsUsed = 0;
            for (int i = 0; i <= m_varCount; ++i) {
                while (jumpsUsed < jumps && i == row[rowEnd - m_maskSize - jumpsUsed - 1])
                    ++jumpsUsed;
                // Each jump passed adds 256: a stored byte of 10 after one jump means offset 266.
                m_jet3Offsets[i] = static_cast<std::uint16_t>(row[columnPointer - i] + jumpsUsed * 256);
            }
        }
    }
    // Variable columns are part of the column count, so more of them means damage; this also keeps
    // m_fixedCount from going negative.
    if (m_varCount > columnCount)
        return false;
    m_fixedCount = columnCount - m_varCount;
    return true;
}

int JetRowCracker::variableOffset(int index) const
{
    if (m_format.jet3)
        return m_jet3Offsets[index];
    // Offsets run backwards from just before the count: in a 100-byte row with a 2-byte mask,
    // index 0 is at 94 and index 1 at 92.
    return JetBytes::u16(m_row + m_size - m_maskSize - 4 - 2 * index);
}

bool JetRowCracker::span(int column, JetValueSpan& span) const
{
    const JetColumn& def = m_def.columns[static_cast<std::size_t>(column)];
    const JetColumnLayout& layout = m_def.layout[static_cast<std::size_t>(column)];
    const int maskByte = def.columnNumber / 8;
    // A set bit means a value is present; column number 10 is bit 2 of mask byte 1. A number past
    // the mask counts as null.
    const bool present =
        maskByte < m_maskSize && (m_row[m_size - m_maskSize + maskByte] & (1 << (def.columnNumber % 8))) != 0;
    if (def.fixed && layout.fixedOrdinal < m_fixedCount) {
        span.start = m_format.rowColumnCountSize + def.fixedOffset;
        span.size = def.size;
        span.null = !present;
        return span.start + layout.fixedWidth <= m_size;
    }
    if (!def.fixed && def.varIndex < m_varCount) {
        span.start = variableOffset(def.varIndex);
        const int end = variableOffset(def.varIndex + 1);
        span.size = end - span.start;
        span.null = !present;
        return span.start <= end && end <= m_size;
    }
    // The row was stored without this column, which is no damage: the default span reads as null.
    span = JetValueSpan{};
    return true;
}

bool JetRowCracker::wellFormed() const
{
    const int columns = static_cast<int>(m_def.columns.size());
    for (int i = 0; i < columns; ++i) {
        JetValueSpan value;
        if (!span(i, value))
            return false;
        if (value.null)
            continue;
        const JetColumn& def = m_def.columns[static_cast<std::size_t>(i)];
        if (def.type == JetType::Memo || def.type == JetType::Ole) {
            if (value.size > 0 && !JetValueReader::longValueHeaderValid(m_row + value.start, value.size))
                return false;
        } else if (!def.fixed) {
            // A type of fixed width kept in the variable area must be empty or hold at least its
            // full width, or decoding would run past it.
            const int width = JetTableDef::naturalWidth(def.type);
            if (value.size > 0 && value.size < width)
                return false;
        }
    }
    return true;
}
