#pragma once

#include "SharedTextCache.h"
#include "Slices.h"
#include "Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <span>
#include <vector>

/// Orders rows by ORDER BY keys as Jet does: ascending with NULLs first (descending reverses
/// both), text by the current locale's collation ignoring letter case (accented letters beside
/// their base letters), numbers by value (Yes/No as -1 and 0, so True comes first), dates by
/// time; rows with equal keys keep their order.
///
/// Each key value becomes an order-preserving 64-bit code (a text the rank of its distinct
/// value); the codes of all keys then fold into one dense rank per row, and a single sort of
/// (rank, position) pairs gives the order. Where rank and position fit one 64-bit word together,
/// that sort is a radix sort over the rank's bits. That keeps a million-row sort to a few passes
/// over flat arrays instead of comparisons that chase values through memory.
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
    /// What takes the rows other sorters with the same keys were given, in their order, as the
    /// rows after this one's: a task per key, to run at once (Slices::runAll) while `others`
    /// live. A task that throws has taken part of them.
    std::vector<std::function<void()>> appendTasks(const std::vector<QuerySorter*>& others);
    /// Sorts `rows` (one entry per add(), in the same order) by the keys, stably.
    void sort(std::vector<quint32>& rows);
    /// The rows given to add() in sorted order, stably, by their place among them (0: the first).
    /// Once only: the sorter's values are spent.
    Slices::Buffer<quint32> order();

private:
    /// NULL before everything; other kinds mix only in a damaged file.
    enum Kind : quint8 { Null, Number, Text, Bytes };
    /// One key's values, a row each: kinds and codes apart. Codes are order-preserving (Text and
    /// Bytes: the index of the distinct value, then its rank) and kept in 32 bits while they fit
    /// (numbers as the distance from the first one), five bytes a row instead of sixteen. On lines
    /// of memory of its own: sorters filled at once by a scan's parts do not share them.
    class alignas(64) Cells
    {
    public:
        std::size_t size() const { return m_kinds.size(); }
        Kind kind(std::size_t row) const { return m_kinds[row]; }
        quint64 code(std::size_t row) const
        {
            if (m_isWide)
                return m_wide[row];
            if (m_kinds[row] == Number)
                return m_base + quint64(qint64(m_narrow[row]) + std::numeric_limits<qint32>::min());
            return m_narrow[row];
        }
        void reserve(std::size_t rows);
        void push(Kind kind, quint64 code);
        /// Pushes the cells of another column of the same key, its text and byte string codes
        /// given anew by textCodes and bytesCodes.
        void append(const Cells& from, const std::vector<quint64>& textCodes,
                    const std::vector<quint64>& bytesCodes);
        /// Replaces the code of a Text or Bytes cell (by its rank).
        void setCode(std::size_t row, quint64 code);

    private:
        static bool fitsNarrow(qint64 distance)
        {
            return distance >= std::numeric_limits<qint32>::min() &&
                   distance <= std::numeric_limits<qint32>::max();
        }
        void widen();

        std::vector<Kind> m_kinds;
        std::vector<quint32> m_narrow; ///< numbers: distance from m_base, biased by 2^31
        std::vector<quint64> m_wide;   ///< every code, once one does not fit 32 bits
        bool m_isWide = false;
        bool m_haveBase = false;
        quint64 m_base = 0;
    };
    /// The distinct texts (or byte strings) of one key column; on lines of memory of its own.
    template <typename T> struct alignas(64) Distinct
    {
        QHash<T, quint64> index;
        std::vector<T> values;
        SharedTextCache shared; ///< texts only: values by where their characters are
        quint64 add(const T& value);
    };

    void appendKey(std::size_t key, QuerySorter& other);
    void rankDistinct(std::size_t key);
    /// The key's order as 32-bit codes (descending included), when its values allow; else false.
    bool narrowCodes(std::size_t key, Slices::Buffer<quint32>& codes) const;
    /// Dense ranks (0 = first) of the cells of one key; returns how many distinct ranks.
    quint64 denseRanks(std::size_t key, Slices::Buffer<quint32>& ranks) const;

    std::vector<Key> m_keys;
    std::vector<Cells> m_cells;             ///< per key
    std::vector<Distinct<QString>> m_texts; ///< per key
    std::vector<Distinct<QByteArray>> m_bytes;
};

// Called for every key of every row a sort reads: kept where the sorter can inline it.
inline void QuerySorter::Cells::push(Kind kind, quint64 code)
{
    if (!m_isWide && kind == Number) {
        if (!m_haveBase) {
            m_base = code;
            m_haveBase = true;
        }
        const qint64 distance = qint64(code - m_base);
        if (!fitsNarrow(distance))
            widen();
    } else if (!m_isWide && code > std::numeric_limits<quint32>::max()) {
        widen();
    }
    m_kinds.push_back(kind);
    if (m_isWide)
        m_wide.push_back(code);
    else if (kind == Number)
        m_narrow.push_back(quint32(qint64(code - m_base) - std::numeric_limits<qint32>::min()));
    else
        m_narrow.push_back(quint32(code));
}
