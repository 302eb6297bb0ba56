#include "QuerySorter.h"

#include "ValueText.h"

#include <QCollator>
#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace {

quint64 integerCode(qint64 v)
{
    return quint64(v) ^ (quint64(1) << 63);
}

quint64 realCode(double v)
{
    if (v == 0.0)
        v = 0.0; // -0 sorts with +0
    const quint64 bits = std::bit_cast<quint64>(v);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

} // namespace

template <typename T> quint64 QuerySorter::Distinct<T>::add(const T& value)
{
    auto it = index.constFind(value);
    if (it == index.constEnd()) {
        it = index.insert(value, quint64(values.size()));
        values.push_back(value);
    }
    return it.value();
}

QuerySorter::QuerySorter(std::vector<Key> keys)
    : m_keys(std::move(keys)), m_cells(m_keys.size()), m_texts(m_keys.size()), m_bytes(m_keys.size())
{}

QuerySorter::~QuerySorter() = default;

void QuerySorter::reserve(std::size_t rows)
{
    for (auto& cells : m_cells)
        cells.reserve(rows);
}

void QuerySorter::add(std::span<const Value> values)
{
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const Value& v = values[std::size_t(m_keys[k].slot)];
        const Overloaded cellOf{
            [](std::monostate) { return Cell{}; },
            // Jet's True is -1.
            [](bool b) {
                return Cell{Cell::Number, integerCode(b ? -1 : 0)};
            },
            [](qint64 i) {
                return Cell{Cell::Number, integerCode(i)};
            },
            [](double d) {
                return Cell{Cell::Number, realCode(d)};
            },
            [](Currency c) {
                return Cell{Cell::Number, integerCode(c.scaled)};
            },
            [](OleDate d) {
                return Cell{Cell::Number, realCode(oleDateLinear(d))};
            },
            [&](const QString& s) {
                return Cell{Cell::Text, m_texts[k].add(s)};
            },
            [&](const QByteArray& b) {
                return Cell{Cell::Bytes, m_bytes[k].add(b)};
            },
        };
        m_cells[k].push_back(std::visit(cellOf, v));
    }
}

void QuerySorter::rankDistinct(std::size_t key)
{
    // Texts by collation keys: one key per distinct text, then cheap comparisons.
    Distinct<QString>& texts = m_texts[key];
    std::vector<quint64> textRank(texts.values.size());
    if (!texts.values.empty()) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(texts.values.size());
        for (const QString& text : texts.values)
            sortKeys.push_back(collator.sortKey(text));
        std::vector<quint32> order(texts.values.size());
        std::iota(order.begin(), order.end(), quint32(0));
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return sortKeys[a].compare(sortKeys[b]) < 0; });
        // Texts that differ only in letter case share a rank.
        quint64 rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && sortKeys[order[i - 1]].compare(sortKeys[order[i]]) != 0)
                ++rank;
            textRank[order[i]] = rank;
        }
    }
    Distinct<QByteArray>& bytes = m_bytes[key];
    std::vector<quint64> bytesRank(bytes.values.size());
    if (!bytes.values.empty()) {
        std::vector<quint32> order(bytes.values.size());
        std::iota(order.begin(), order.end(), quint32(0));
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return bytes.values[a] < bytes.values[b]; });
        for (std::size_t i = 0; i < order.size(); ++i)
            bytesRank[order[i]] = i;
    }
    for (Cell& cell : m_cells[key]) {
        if (cell.kind == Cell::Text)
            cell.code = textRank[std::size_t(cell.code)];
        else if (cell.kind == Cell::Bytes)
            cell.code = bytesRank[std::size_t(cell.code)];
    }
    texts = {};
    bytes = {};
}

quint64 QuerySorter::denseRanks(std::size_t key, std::vector<quint64>& ranks) const
{
    const std::vector<Cell>& cells = m_cells[key];
    ranks.assign(cells.size(), 0);
    // Texts are ranked already: NULL comes first, then the text ranks, without sorting rows.
    bool textsOnly = true;
    quint64 maxRank = 0;
    for (const Cell& cell : cells) {
        if (cell.kind == Cell::Number || cell.kind == Cell::Bytes) {
            textsOnly = false;
            break;
        }
        maxRank = std::max(maxRank, cell.code);
    }
    if (textsOnly) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            ranks[i] = cells[i].kind == Cell::Null ? 0 : cells[i].code + 1;
        return maxRank + 2;
    }

    struct Entry
    {
        quint8 kind;
        quint64 code;
        quint32 row;
    };
    std::vector<Entry> entries(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        entries[i] = {cells[i].kind, cells[i].code, quint32(i)};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.code < b.code;
    });
    quint64 rank = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && (entries[i].kind != entries[i - 1].kind || entries[i].code != entries[i - 1].code))
            ++rank;
        ranks[entries[i].row] = rank;
    }
    return entries.empty() ? 1 : rank + 1;
}

void QuerySorter::sort(std::vector<quint32>& rows)
{
    const std::size_t n = rows.size();
    if (m_keys.empty() || n < 2)
        return;
    // The keys before the last fold into one dense rank per row, first key most significant;
    // the last key's codes go into the final sort as they are.
    std::vector<quint64> prefix(n, 0);
    quint64 range = 1;
    std::vector<quint64> ranks;
    const std::size_t last = m_keys.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
        rankDistinct(k);
        const quint64 count = denseRanks(k, ranks);
        m_cells[k] = {};
        if (m_keys[k].descending) {
            for (quint64& r : ranks)
                r = count - 1 - r;
        }
        if (range > std::numeric_limits<quint64>::max() / count) {
            // Too many combinations for 64 bits: renumber what is folded so far densely.
            std::vector<std::pair<quint64, quint32>> byValue(n);
            for (std::size_t i = 0; i < n; ++i)
                byValue[i] = {prefix[i], quint32(i)};
            std::sort(byValue.begin(), byValue.end());
            quint64 rank = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && byValue[i].first != byValue[i - 1].first)
                    ++rank;
                prefix[byValue[i].second] = rank;
            }
            range = rank + 1;
        }
        for (std::size_t i = 0; i < n; ++i)
            prefix[i] = prefix[i] * count + ranks[i];
        range *= count;
    }

    rankDistinct(last);
    const bool descending = m_keys[last].descending;
    struct Entry
    {
        quint64 prefix;
        quint64 code;
        quint8 kind;
        quint32 position;
    };
    std::vector<Entry> order(n);
    const std::vector<Cell>& cells = m_cells[last];
    for (std::size_t i = 0; i < n; ++i) {
        const Cell& c = cells[i];
        order[i] = {prefix[i], descending ? ~c.code : c.code, quint8(descending ? 255 - c.kind : c.kind),
                    quint32(i)};
    }
    prefix = {};
    m_cells[last] = {};
    // Equal keys keep their position: the sort is stable.
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.code != b.code)
            return a.code < b.code;
        return a.position < b.position;
    });
    std::vector<quint32> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = rows[order[i].position];
    rows = std::move(sorted);
}
