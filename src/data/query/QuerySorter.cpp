#include "QuerySorter.h"

#include "ValueText.h"

#include <QCollator>
#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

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

/// Sorts packed words by their bits from `low` up to `high` (exclusive), stably: the bits below
/// `low` (a row's position) keep the order the words came in. A pass is skipped where every word
/// has the same digit.
void radixSort(std::vector<quint64>& words, int low, int high)
{
    constexpr int DigitBits = 11;
    constexpr std::size_t Buckets = std::size_t(1) << DigitBits;
    const int passes = (high - low + DigitBits - 1) / DigitBits;
    if (passes <= 0)
        return;
    std::vector<quint32> counts(std::size_t(passes) * Buckets, 0);
    for (const quint64 word : words) {
        for (int p = 0; p < passes; ++p)
            ++counts[std::size_t(p) * Buckets + ((word >> (low + p * DigitBits)) & (Buckets - 1))];
    }
    std::vector<quint64> scratch;
    for (int p = 0; p < passes; ++p) {
        quint32* count = counts.data() + std::size_t(p) * Buckets;
        const int shift = low + p * DigitBits;
        if (count[(words.front() >> shift) & (Buckets - 1)] == words.size())
            continue;
        quint32 start = 0;
        for (std::size_t b = 0; b < Buckets; ++b)
            start += std::exchange(count[b], start);
        scratch.resize(words.size());
        for (const quint64 word : words)
            scratch[count[(word >> shift) & (Buckets - 1)]++] = word;
        words.swap(scratch);
    }
}

} // namespace

void QuerySorter::Cells::reserve(std::size_t rows)
{
    m_kinds.reserve(rows);
    if (m_isWide)
        m_wide.reserve(rows);
    else
        m_narrow.reserve(rows);
}

void QuerySorter::Cells::setCode(std::size_t row, quint64 code)
{
    if (!m_isWide && code > std::numeric_limits<quint32>::max())
        widen();
    if (m_isWide)
        m_wide[row] = code;
    else
        m_narrow[row] = quint32(code);
}

void QuerySorter::Cells::widen()
{
    std::vector<quint64> wide;
    wide.reserve(std::max(m_narrow.capacity(), m_kinds.size() + 1));
    for (std::size_t row = 0; row < m_kinds.size(); ++row)
        wide.push_back(code(row));
    m_wide = std::move(wide);
    m_narrow = {};
    m_isWide = true;
}

template <typename T> quint64 QuerySorter::Distinct<T>::add(const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (const qint64 known = shared.find(value); known >= 0)
            return quint64(known);
    }
    auto it = index.constFind(value);
    if (it == index.constEnd()) {
        it = index.insert(value, quint64(values.size()));
        values.push_back(value);
    }
    if constexpr (std::is_same_v<T, QString>)
        shared.remember(values[it.value()], it.value()); // values keeps it as it is
    return it.value();
}

QuerySorter::QuerySorter(std::vector<Key> keys)
    : m_keys(std::move(keys)), m_cells(m_keys.size()), m_texts(m_keys.size()), m_bytes(m_keys.size())
{}

QuerySorter::~QuerySorter() = default;

void QuerySorter::reserve(std::size_t rows)
{
    for (Cells& cells : m_cells)
        cells.reserve(rows);
}

void QuerySorter::add(std::span<const Value> values)
{
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const Value& v = values[std::size_t(m_keys[k].slot)];
        const Overloaded cellOf{
            [](std::monostate) {
                return std::pair{Null, quint64(0)};
            },
            // Jet's True is -1.
            [](bool b) {
                return std::pair{Number, integerCode(b ? -1 : 0)};
            },
            [](qint64 i) {
                return std::pair{Number, integerCode(i)};
            },
            [](double d) {
                return std::pair{Number, realCode(d)};
            },
            [](Currency c) {
                return std::pair{Number, integerCode(c.scaled)};
            },
            [](OleDate d) {
                return std::pair{Number, realCode(oleDateLinear(d))};
            },
            [&](const QString& s) {
                return std::pair{Text, m_texts[k].add(s)};
            },
            [&](const QByteArray& b) {
                return std::pair{Bytes, m_bytes[k].add(b)};
            },
        };
        const auto [kind, code] = std::visit(cellOf, v);
        m_cells[k].push(kind, code);
    }
}

void QuerySorter::Cells::append(const Cells& from, const std::vector<quint64>& textCodes,
                                const std::vector<quint64>& bytesCodes)
{
    const std::size_t before = size();
    // Where both keep 32-bit codes and the other's still fit here: one pass over them.
    if (!m_isWide && !from.m_isWide) {
        const bool hadBase = m_haveBase;
        if (from.m_haveBase && !m_haveBase) {
            m_base = from.m_base;
            m_haveBase = true;
        }
        const qint64 shift = from.m_haveBase ? qint64(from.m_base - m_base) : 0;
        m_kinds.reserve(before + from.size());
        m_narrow.reserve(before + from.size());
        bool fits = true;
        for (std::size_t row = 0; row < from.size() && fits; ++row) {
            const Kind kind = from.m_kinds[row];
            const quint32 stored = from.m_narrow[row];
            quint64 code = stored;
            if (kind == Number) {
                const qint64 distance = qint64(stored) + std::numeric_limits<qint32>::min() + shift;
                fits = fitsNarrow(distance);
                code = quint32(distance - std::numeric_limits<qint32>::min());
            } else if (kind == Text || kind == Bytes) {
                code = (kind == Text ? textCodes : bytesCodes)[stored];
                fits = code <= std::numeric_limits<quint32>::max();
            }
            m_kinds.push_back(kind);
            m_narrow.push_back(quint32(code));
        }
        if (fits)
            return;
        m_kinds.resize(before);
        m_narrow.resize(before);
        m_haveBase = hadBase;
        if (!hadBase)
            m_base = 0;
    }
    for (std::size_t row = 0; row < from.size(); ++row) {
        const Kind kind = from.kind(row);
        const quint64 code = from.code(row);
        push(kind, kind == Text    ? textCodes[std::size_t(code)]
                   : kind == Bytes ? bytesCodes[std::size_t(code)]
                                   : code);
    }
}

void QuerySorter::append(QuerySorter&& other)
{
    Q_ASSERT(other.m_keys.size() == m_keys.size());
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        // The other's texts and byte strings are codes of its own distinct values.
        std::vector<quint64> textCodes;
        textCodes.reserve(other.m_texts[k].values.size());
        for (const QString& text : other.m_texts[k].values)
            textCodes.push_back(m_texts[k].add(text));
        std::vector<quint64> bytesCodes;
        bytesCodes.reserve(other.m_bytes[k].values.size());
        for (const QByteArray& bytes : other.m_bytes[k].values)
            bytesCodes.push_back(m_bytes[k].add(bytes));
        m_cells[k].append(other.m_cells[k], textCodes, bytesCodes);
        other.m_cells[k] = Cells();
        other.m_texts[k] = {};
        other.m_bytes[k] = {};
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
    Cells& cells = m_cells[key];
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells.kind(i) == Text)
            cells.setCode(i, textRank[std::size_t(cells.code(i))]);
        else if (cells.kind(i) == Bytes)
            cells.setCode(i, bytesRank[std::size_t(cells.code(i))]);
    }
    texts = {};
    bytes = {};
}

quint64 QuerySorter::denseRanks(std::size_t key, std::vector<quint32>& ranks) const
{
    const Cells& cells = m_cells[key];
    const std::size_t n = cells.size();
    ranks.assign(n, 0);
    // Texts are ranked already: NULL comes first, then the text ranks, without sorting rows.
    bool textsOnly = true;
    quint64 maxRank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (cells.kind(i) == Number || cells.kind(i) == Bytes) {
            textsOnly = false;
            break;
        }
        maxRank = std::max(maxRank, cells.code(i));
    }
    if (textsOnly) {
        for (std::size_t i = 0; i < n; ++i)
            ranks[i] = cells.kind(i) == Null ? 0 : quint32(cells.code(i) + 1);
        return maxRank + 2;
    }

    // Rows by (kind, code); the dense rank of each goes back to its row.
    std::vector<quint32> byValue(n);
    std::iota(byValue.begin(), byValue.end(), quint32(0));
    std::sort(byValue.begin(), byValue.end(), [&](quint32 a, quint32 b) {
        return cells.kind(a) != cells.kind(b) ? cells.kind(a) < cells.kind(b) : cells.code(a) < cells.code(b);
    });
    quint32 rank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const quint32 row = byValue[i];
        const quint32 before = i > 0 ? byValue[i - 1] : row;
        if (i > 0 && (cells.kind(row) != cells.kind(before) || cells.code(row) != cells.code(before)))
            ++rank;
        ranks[row] = rank;
    }
    return n == 0 ? 1 : quint64(rank) + 1;
}

bool QuerySorter::narrowCodes(std::size_t key, std::vector<quint32>& codes) const
{
    // NULL and one other kind whose codes span less than 32 bits (texts by rank, whole numbers
    // such as an identifier): NULL first (last when descending), then the codes from the least.
    const Cells& cells = m_cells[key];
    const std::size_t n = cells.size();
    Kind kind = Null;
    quint64 least = std::numeric_limits<quint64>::max();
    quint64 most = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (cells.kind(i) == Null)
            continue;
        if (kind != Null && cells.kind(i) != kind)
            return false;
        kind = cells.kind(i);
        least = std::min(least, cells.code(i));
        most = std::max(most, cells.code(i));
    }
    if (kind != Null && most - least >= std::numeric_limits<quint32>::max() - 1)
        return false;
    const bool descending = m_keys[key].descending;
    codes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (cells.kind(i) == Null)
            codes[i] = descending ? std::numeric_limits<quint32>::max() : 0;
        else
            codes[i] = descending ? quint32(most - cells.code(i)) : quint32(cells.code(i) - least + 1);
    }
    return true;
}

void QuerySorter::sort(std::vector<quint32>& rows)
{
    const std::size_t n = rows.size();
    if (m_keys.empty() || n < 2)
        return;
    // The keys fold into one dense rank per row, first key most significant. The last key goes
    // into the final sort as 32-bit codes where they fit, else it folds too; one sort of
    // (rank, code, position) then gives the order, equal keys keeping their position.
    const std::size_t last = m_keys.size() - 1;
    rankDistinct(last);
    std::vector<quint32> lastCodes;
    const bool lastNarrow = narrowCodes(last, lastCodes);
    if (lastNarrow)
        m_cells[last] = {};
    const std::size_t folded = lastNarrow ? last : m_keys.size();
    std::vector<quint64> prefix(n, 0);
    quint64 range = 1;
    for (std::size_t k = 0; k < folded; ++k) {
        std::vector<quint32> ranks;
        if (k != last)
            rankDistinct(k);
        const quint64 count = denseRanks(k, ranks);
        m_cells[k] = {};
        if (m_keys[k].descending) {
            for (quint32& r : ranks)
                r = quint32(count - 1 - r);
        }
        if (range > std::numeric_limits<quint64>::max() / count) {
            // Too many combinations for 64 bits: renumber what is folded so far densely.
            std::vector<quint32> byValue(n);
            std::iota(byValue.begin(), byValue.end(), quint32(0));
            std::sort(byValue.begin(), byValue.end(),
                      [&](quint32 a, quint32 b) { return prefix[a] < prefix[b]; });
            std::vector<quint64> renumbered(n);
            quint64 rank = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && prefix[byValue[i]] != prefix[byValue[i - 1]])
                    ++rank;
                renumbered[byValue[i]] = rank;
            }
            prefix = std::move(renumbered);
            range = rank + 1;
        }
        for (std::size_t i = 0; i < n; ++i)
            prefix[i] = prefix[i] * count + ranks[i];
        range *= count;
    }

    // Rank, code and position in one word where they fit: a radix sort over the rank and code
    // bits, stable, so equal keys keep their position.
    quint64 codeLimit = 1;
    if (lastNarrow) {
        for (const quint32 code : lastCodes)
            codeLimit = std::max(codeLimit, quint64(code) + 1);
    }
    const int positionBits = std::bit_width(quint64(n - 1));
    const quint64 keyLimit = quint64(1) << (64 - positionBits);
    if (range <= keyLimit && codeLimit <= keyLimit / range) {
        for (std::size_t i = 0; i < n; ++i) {
            const quint64 key = prefix[i] * codeLimit + (lastNarrow ? lastCodes[i] : 0);
            prefix[i] = key << positionBits | i;
        }
        lastCodes = {};
        radixSort(prefix, positionBits, positionBits + std::bit_width(range * codeLimit - 1));
        const quint64 positionMask = (quint64(1) << positionBits) - 1;
        std::vector<quint32> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = rows[std::size_t(prefix[i] & positionMask)];
        rows = std::move(sorted);
        return;
    }

    struct Entry
    {
        quint64 rank;
        quint32 code;
        quint32 position;
    };
    std::vector<Entry> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = {prefix[i], lastNarrow ? lastCodes[i] : 0, quint32(i)};
    prefix = {};
    lastCodes = {};
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.code != b.code ? a.code < b.code : a.position < b.position;
    });
    std::vector<quint32> sorted(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted[i] = rows[order[i].position];
    rows = std::move(sorted);
}
