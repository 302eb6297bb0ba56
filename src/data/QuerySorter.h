#pragma once

#include "Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <span>
#include <vector>

/// Orders rows by ORDER BY keys as Jet does: ascending with NULLs first (descending reverses
/// both), text by the current locale's collation ignoring letter case (accented letters beside
/// their base letters), numbers by value (Yes/No as -1 and 0, so True comes first), dates by
/// time; rows with equal keys keep their order.
///
/// The key values of each row are added in row order and reduced to compact cells; a text
/// becomes the rank of its distinct value, so a column of few distinct texts (buildings, rooms)
/// costs little memory and no collation per comparison.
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
    void sort(std::vector<quint32>& rows);

private:
    struct Cell
    {
        enum Kind : quint8 { Null, Integer, Real, Text, Bytes } kind = Null;
        qint64 integer = 0; ///< Integer; Text: distinct text index, then rank; Bytes: index
        double real = 0.0;
    };
    /// The distinct texts of one key column.
    struct Texts
    {
        QHash<QString, qint64> index;
        std::vector<QString> values;
    };

    void rankTexts();
    int compare(const Cell& a, const Cell& b) const;

    std::vector<Key> m_keys;
    std::vector<std::vector<Cell>> m_cells; ///< per key, one cell per row
    std::vector<Texts> m_texts;             ///< per key
    std::vector<QByteArray> m_bytes;
};
