#pragma once

#include "Value.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QtGlobal>
#include <memory>
#include <span>
#include <vector>

/// Orders rows by ORDER BY keys as Jet does: ascending with NULLs first (descending reverses
/// both), text by the current locale's collation ignoring letter case (accented letters beside
/// their base letters), numbers by value (Yes/No as -1 and 0, so True comes first), dates by
/// time; rows with equal keys keep their order.
///
/// The key values of each row are added in row order, reduced to compact cells (text to
/// collation keys), then sorted at once.
class QuerySorter
{
public:
    struct Key
    {
        int slot = 0; ///< position of the key's value in the values given to add()
        bool descending = false;
    };

    explicit QuerySorter(std::vector<Key> keys);
    ~QuerySorter();

    void reserve(std::size_t rows);
    /// The key values of the next row.
    void add(std::span<const Value> values);
    /// Sorts `rows` (one entry per add(), in the same order) by the keys, stably.
    void sort(std::vector<quint32>& rows) const;

private:
    struct Cell
    {
        enum Kind : quint8 { Null, Integer, Real, Text, Bytes } kind = Null;
        qint64 integer = 0; ///< Integer; Text and Bytes: index into m_texts / m_bytes
        double real = 0.0;
    };
    int compare(const Cell& a, const Cell& b) const;

    std::vector<Key> m_keys;
    std::vector<std::vector<Cell>> m_cells; ///< per key, one cell per row
    std::vector<QCollatorSortKey> m_texts;
    std::vector<QByteArray> m_bytes;
    struct Private;
    std::unique_ptr<Private> d;
};
