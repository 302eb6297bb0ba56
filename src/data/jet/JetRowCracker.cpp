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
        place.maskByte = column.columnNumber / 8;
        place.maskBit = static_cast<std::uint8_t>(1 << (column.columnNumber % 8));
        place.size = column.size;
        place.varIndex = column.varIndex;
        if (column.fixed) {
            place.fixedOrdinal = layout.fixedOrdinal;
            place.fixedStart = format.rowColumnCountSize + column.fixedOffset;
            place.fixedEnd = place.fixedStart + layout.fixedWidth;
            fixedColumns = std::max(fixedColumns, layout.fixedOrdinal + 1);
        } else {
            place.longValue = column.type == JetType::Memo || column.type == JetType::Ole;
            place.minimumWidth = JetTableDef::naturalWidth(column.type);
            m_variableColumns.push_back(static_cast<int>(i));
        }
    }
    m_fixedEndByCount.assign(static_cast<std::size_t>(fixedColumns) + 1, 0);
    for (const Place& place : m_places) {
        if (place.fixed)
            m_fixedEndByCount[static_cast<std::size_t>(place.fixedOrdinal) + 1] = place.fixedEnd;
    }
    for (std::size_t k = 1; k < m_fixedEndByCount.size(); ++k)
        m_fixedEndByCount[k] = std::max(m_fixedEndByCount[k], m_fixedEndByCount[k - 1]);
}

bool JetRowCracker::open(const std::uint8_t* row, int size)
{
    m_row = row;
    m_size = size;
    const int countSize = m_format.rowColumnCountSize;
    if (size < countSize)
        return false;
    const int columnCount = m_format.jet3 ? row[0] : JetBytes::u16(row);
    m_maskSize = (columnCount + 7) / 8;
    m_maskStart = size - m_maskSize;
    if (countSize + m_maskSize > size)
        return false;
    m_varCount = 0;
    if (m_tableVariableCount > 0) {
        if (!m_format.jet3) {
            if (countSize + m_maskSize + 2 > size)
                return false;
            m_varCount = JetBytes::u16(row + m_maskStart - 2);
            if (countSize + m_maskSize + 2 + 2 * (m_varCount + 1) > size)
                return false;
        } else {
            if (countSize + m_maskSize + 1 > size)
                return false;
            m_varCount = row[m_maskStart - 1];
            // The offsets are single bytes; a jump table before the count says at which
            // variable columns the offsets pass another 256 bytes. Read as the other readers do.
            const int rowEnd = size - 1;
            int jumps = (size - 1) / 256;
            const int columnPointer = rowEnd - m_maskSize - jumps - 1;
            if (columnPointer - m_varCount < countSize)
                return false;
            if ((columnPointer - m_varCount) / 256 < jumps)
                --jumps;
            int jumpsUsed = 0;
            for (int i = 0; i <= m_varCount; ++i) {
                while (jumpsUsed < jumps && i == row[rowEnd - m_maskSize - jumpsUsed - 1])
                    ++jumpsUsed;
                m_jet3Offsets[i] = static_cast<std::uint16_t>(row[columnPointer - i] + jumpsUsed * 256);
            }
        }
    }
    if (m_varCount > columnCount)
        return false;
    m_fixedCount = columnCount - m_varCount;
    return true;
}

bool JetRowCracker::wellFormed() const
{
    const std::size_t fixedPresent =
        std::min(static_cast<std::size_t>(std::max(m_fixedCount, 0)), m_fixedEndByCount.size() - 1);
    if (m_fixedEndByCount[fixedPresent] > m_size)
        return false;
    for (const int column : m_variableColumns) {
        const Place& place = m_places[static_cast<std::size_t>(column)];
        if (place.varIndex >= m_varCount)
            continue;
        const int start = variableOffset(place.varIndex);
        const int end = variableOffset(place.varIndex + 1);
        if (start > end || end > m_size)
            return false;
        const int size = end - start;
        if (size == 0 || (!place.longValue && place.minimumWidth == 0) || !present(place))
            continue;
        if (place.longValue ? !JetValueReader::longValueHeaderValid(m_row + start, size)
                            : size < place.minimumWidth)
            return false;
    }
    return true;
}
