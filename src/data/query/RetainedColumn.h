#pragma once

#include "SharedTextCache.h"
#include "Value.h"

#include <QHash>
#include <QString>
#include <span>
#include <vector>

/// The values of one text column of a query's rows, kept from the scan that sorted them: a
/// column with few distinct values (a building, a room) costs one index per row, and reading it
/// again in sorted order needs no visit to the row's page. A column with many distinct values
/// is not worth keeping and gives up (keeping() turns false). On lines of memory of its own: the
/// parts of a scan fill columns of their own at once.
class alignas(64) RetainedColumn
{
public:
    /// `rowsInAll`: the rows of the whole query, where this column takes part of them only (0:
    /// expectedRows).
    RetainedColumn(int tableColumn, std::size_t expectedRows, std::size_t rowsInAll = 0);

    int tableColumn() const { return m_tableColumn; }
    bool keeping() const { return m_keeping; }

    /// The value of the next row (rows in the order of the scan).
    void add(const Value& value);
    /// Takes the rows of another column of the same table column as the rows after this one's.
    void append(RetainedColumn&& other);
    /// Puts the rows in a new order: row i becomes the row that was order[i].
    void reorder(std::span<const quint32> order);
    /// Drops what is no longer needed once every row is in.
    void finish();

    const Value& value(std::size_t row) const { return m_distinct[m_wide ? m_index[row] : m_small[row]]; }

private:
    void giveUp();
    /// The index in m_distinct of a value, added when new; -1 when the value cannot be kept.
    qint64 indexOf(const Value& value);
    void push(quint32 index);
    /// Moves the indexes to 32 bits, once a value's index no longer fits 16.
    void widen();

    int m_tableColumn;
    bool m_keeping = true;
    std::size_t m_limit;          ///< distinct values beyond which keeping does not pay
    std::vector<quint16> m_small; ///< per row: its value in m_distinct, while every index fits
    std::vector<quint32> m_index; ///< the same, once one does not
    bool m_wide = false;
    std::vector<Value> m_distinct;
    QHash<QString, quint32> m_lookup;
    SharedTextCache m_shared; ///< the texts of m_distinct by where their characters are
    qsizetype m_nullIndex = -1;
};
