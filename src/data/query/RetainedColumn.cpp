/*
 * Keeps a column as a list of distinct values plus one index per row, 16 bits wide until an index
 * needs more. Rows come in through add() or append(), which find a value's index with indexOf().
 * Too many distinct values, or one that is neither text nor null, empties the column for good.
 * finish() belongs after the last added row, as it drops the lookup tables.
 */
#include "RetainedColumn.h"

#include "Slices.h"

#include <algorithm>
#include <limits>

// A sixteenth of the rows plus 64 may be distinct: 1600 rows allow 164 values.
RetainedColumn::RetainedColumn(int tableColumn, std::size_t expectedRows, std::size_t rowsInAll)
    : m_tableColumn(tableColumn), m_limit((rowsInAll > 0 ? rowsInAll : expectedRows) / 16 + 64)
{
    m_small.reserve(expectedRows);
}

qint64 RetainedColumn::indexOf(const Value& value)
{
    if (const QString* text = std::get_if<QString>(&value)) {
        if (const qint64 known = m_shared.find(*text); known >= 0)
            return known;
        quint32 index;
        const auto found = m_lookup.constFind(*text);
        if (found != m_lookup.constEnd()) {
            index = *found;
        } else {
            index = quint32(m_distinct.size());
            m_lookup.insert(*text, index);
            m_distinct.push_back(value);
        }
        // m_distinct keeps its values as they are while rows are added.
        m_shared.remember(std::get<QString>(m_distinct[index]), index);
        return index;
    }
    if (isNull(value)) {
        // All nulls share one entry outside m_lookup, so a null stays apart from an empty text.
        if (m_nullIndex < 0) {
            m_nullIndex = qsizetype(m_distinct.size());
            m_distinct.push_back(value);
        }
        return m_nullIndex;
    }
    return -1;
}

void RetainedColumn::push(quint32 index)
{
    if (!m_wide && index > std::numeric_limits<quint16>::max())
        widen();
    if (m_wide)
        m_index.push_back(index);
    else
        m_small.push_back(quint16(index));
}

void RetainedColumn::add(const Value& value)
{
    if (!m_keeping)
        return;
    const qint64 index = indexOf(value);
    if (index < 0 || m_distinct.size() > m_limit) {
        giveUp();
        return;
    }
    push(quint32(index));
}

void RetainedColumn::append(RetainedColumn&& other)
{
    if (!m_keeping)
        return;
    if (!other.m_keeping) {
        giveUp();
        return;
    }
    // Translates the other column's indexes: if its value 0 is value 5 here, indexes[0] is 5 and
    // its rows holding 0 are stored as 5.
    std::vector<quint32> indexes;
    indexes.reserve(other.m_distinct.size());
    for (const Value& value : other.m_distinct) {
        const qint64 index = indexOf(value);
        if (index < 0 || m_distinct.size() > m_limit) {
            giveUp();
            return;
        }
        indexes.push_back(quint32(index));
    }
    const std::size_t rows = other.m_wide ? other.m_index.size() : other.m_small.size();
    if (m_wide)
        m_index.reserve(m_index.size() + rows);
    else
        m_small.reserve(m_small.size() + rows);
    // When no index exceeds 65535, push() would never widen, so the rows can skip its checks.
    const bool narrow =
        !m_wide && !other.m_wide && std::all_of(indexes.begin(), indexes.end(), [](quint32 index) {
            return index <= std::numeric_limits<quint16>::max();
        });
    if (narrow) {
        for (const quint16 index : other.m_small)
            m_small.push_back(quint16(indexes[index]));
    } else {
        for (std::size_t row = 0; row < rows; ++row)
            push(indexes[other.m_wide ? other.m_index[row] : other.m_small[row]]);
    }
    other.giveUp();
}

void RetainedColumn::widen()
{
    // Carries over the room reserved for coming rows, with at least one place for the index that
    // push() adds next.
    m_index.reserve(std::max(m_small.capacity(), m_small.size() + 1));
    m_index.assign(m_small.begin(), m_small.end());
    m_small = {};
    m_wide = true;
}

void RetainedColumn::reorder(std::span<const quint32> order)
{
    if (!m_keeping)
        return;
    if (m_wide)
        m_index = Slices::reordered(m_index, order);
    else
        m_small = Slices::reordered(m_small, order);
}

void RetainedColumn::finish()
{
    m_lookup = {};
    m_shared.clear();
    m_small.shrink_to_fit();
    m_index.shrink_to_fit();
}

void RetainedColumn::giveUp()
{
    // Later calls of add(), append() and reorder() return at once; value() has nothing left to
    // read.
    m_keeping = false;
    m_small = {};
    m_index = {};
    m_distinct = {};
    m_lookup = {};
    m_shared.clear();
}
