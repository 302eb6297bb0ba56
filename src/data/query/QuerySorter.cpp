/*
 * Turns sort keys into an ordering of row positions. Rows arrive as one cell per key, a kind and a
 * 64-bit code whose unsigned order is the value order for numbers, while texts and byte strings
 * are first numbered as distinct values. Sorters filled separately can be joined key by key. The
 * ordering step then ranks the distinct values, folds the leading keys into one number per row and
 * sorts that together with the last key and the row position. It releases the cells as it goes, so
 * adding and joining must be finished before it and it can run once.
 */
#include "QuerySorter.h"

#include "Slices.h"
#include "ValueText.h"

#include <QCollator>
#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

namespace {

// Flipping the sign bit makes unsigned comparison agree with signed order: -1 becomes
// 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, one above it.
quint64 integerCode(qint64 v)
{
    return quint64(v) ^ (quint64(1) << 63);
}

// Maps a double to a code whose unsigned order is the numeric order, NaN aside. Positive values
// get the top bit set, so they lie above the negatives. Negative values have their bits inverted,
// because a larger magnitude has larger bits but must sort earlier: -2.0 gets a smaller code than
// -1.0.
quint64 realCode(double v)
{
    if (v == 0.0)
        v = 0.0; // -0 sorts with +0
    const quint64 bits = std::bit_cast<quint64>(v);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

// Bits taken per radix pass. Counting arrays have 2048 entries per pass, and a key of 25 bits
// takes three passes.
constexpr int DigitBits = 11;
constexpr std::size_t Buckets = std::size_t(1) << DigitBits;

/// Sorts packed words by their bits from `low` up to `high` (exclusive), stably: the bits below
/// `low` (a row's position) keep the order the words came in. `scratch` is as long as `words`.
/// A pass is skipped where every word has the same digit. `counts` has room for a count per
/// bucket of each pass (countsFor).
std::size_t countsFor(int low, int high)
{
    // The division rounds up, so a partial digit still gets its pass: 25 bits give (25 + 10) / 11
    // = 3 passes and 6144 counts. An empty range needs none.
    return std::size_t(std::max(0, (high - low + DigitBits - 1) / DigitBits)) * Buckets;
}

// The last digit may reach past `high`, as passes are whole digits, so the bits from `high` up
// must be the same in the words given; otherwise they would influence the order. The result ends
// up in `words`, and `scratch` is left with arbitrary contents.
void lsdRadixSort(std::span<quint64> words, std::span<quint64> scratch, std::span<quint32> counts, int low,
                  int high)
{
    const int passes = (high - low + DigitBits - 1) / DigitBits;
    if (passes <= 0 || words.size() < 2)
        return;
    // The caller may hand in the same counts for one bucket after another, so old numbers have to
    // go first. One sweep can then count for the whole set of passes, since moving words around
    // does not change how often a digit occurs.
    std::fill(counts.begin(), counts.end(), 0);
    for (const quint64 word : words) {
        for (int p = 0; p < passes; ++p)
            ++counts[std::size_t(p) * Buckets + ((word >> (low + p * DigitBits)) & (Buckets - 1))];
    }
    std::span<quint64> from = words;
    std::span<quint64> to = scratch;
    for (int p = 0; p < passes; ++p) {
        quint32* count = counts.data() + std::size_t(p) * Buckets;
        const int shift = low + p * DigitBits;
        // If the first word's digit occurs as often as there are words, they share it, and the
        // pass would copy them in unchanged order.
        if (count[(from.front() >> shift) & (Buckets - 1)] == from.size())
            continue;
        // Turns counts into starting places: counts 3, 0, 2 become 0, 3, 3. Below, a place moves
        // on by one with each word written there.
        quint32 start = 0;
        for (std::size_t b = 0; b < Buckets; ++b)
            start += std::exchange(count[b], start);
        // Going front to back keeps words with equal digits in their order, which the later passes
        // rely on to preserve the work of the earlier ones.
        for (const quint64 word : from)
            to[count[(word >> shift) & (Buckets - 1)]++] = word;
        std::swap(from, to);
    }
    // After an odd number of passes actually made, the sorted words are in the scratch span and
    // must go back.
    if (from.data() != words.data())
        std::copy(from.begin(), from.end(), words.begin());
}

/// The same for many words, in slices at once: one pass spreads the words by their highest
/// differing digit into buckets, stably, each slice its own share; then each bucket is sorted on
/// its own. Within a bucket every bit from the digit up is the same, so ordering whole words
/// orders them by the rest of the key and then by position, which is the stable order.
void radixSort(Slices::Buffer<quint64>& words, int low, int high)
{
    const std::size_t n = words.size();
    Slices::Buffer<quint64> scratch(n);
    const std::size_t slices = Slices::sliceCount(n);
    // A key of at most one digit is finished by a single counting pass, so spreading it into
    // buckets first would gain nothing.
    if (slices < 2 || high - low <= DigitBits) {
        std::vector<quint32> counts(countsFor(low, high));
        lsdRadixSort(words, scratch, counts, low, high);
        return;
    }
    // Covers the key bits from `low` to below `high`. Shifting a 64-bit value by 64 is undefined
    // in C++, hence the separate case.
    const quint64 keyMask =
        (high >= 64 ? ~quint64(0) : (quint64(1) << high) - 1) & ~((quint64(1) << low) - 1);
    // The starting values are neutral for OR and AND. A bit set in some word but not in all
    // differs between words: 0101 and 0111 give OR 0111 and AND 0101, whose XOR is 0010.
    std::vector<quint64> anySet(slices, 0);
    std::vector<quint64> allSet(slices, ~quint64(0));
    Slices::forEachSlice(
        n,
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            quint64 any = 0;
            quint64 all = ~quint64(0);
            for (std::size_t i = begin; i < end; ++i) {
                any |= words[i];
                all &= words[i];
            }
            anySet[slice] = any;
            allSet[slice] = all;
        },
        slices);
    quint64 any = 0;
    quint64 all = ~quint64(0);
    for (std::size_t slice = 0; slice < slices; ++slice) {
        any |= anySet[slice];
        all &= allSet[slice];
    }
    const quint64 differing = (any ^ all) & keyMask;
    if (differing == 0)
        return; // one key throughout: the positions are in order already
    // One above the highest differing bit. With that bit at 40 and `low` at 20, the digit covers
    // bits 30 to 40, and bits 20 to 29 are left for the sorting of single buckets.
    const int digitHigh = std::bit_width(differing);
    const int digitLow = std::max(low, digitHigh - DigitBits);
    const auto digitOf = [&](quint64 word) { return std::size_t((word >> digitLow) & (Buckets - 1)); };

    // Each slice's count per bucket, then where each slice's words of each bucket start.
    std::vector<quint32> places(slices * Buckets, 0);
    // Counting and spreading must cut the words into the same slices, as a slice writes to places
    // reserved from its own counts. That is why both calls pass the same n and slice count.
    Slices::forEachSlice(
        n,
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            quint32* count = places.data() + slice * Buckets;
            for (std::size_t i = begin; i < end; ++i)
                ++count[digitOf(words[i])];
        },
        slices);
    std::vector<quint32> bucketStart(Buckets + 1, 0);
    quint32 start = 0;
    // Buckets outside and slices inside keep the spread stable: a bucket holds slice 0's words
    // before slice 1's. If two slices count 2 and 3 words for bucket 0 and 1 and 4 for bucket 1,
    // their places start at 0 and 2, then at 5 and 6, and bucketStart begins 0, 5.
    for (std::size_t b = 0; b < Buckets; ++b) {
        bucketStart[b] = start;
        for (std::size_t slice = 0; slice < slices; ++slice)
            start += std::exchange(places[slice * Buckets + b], start);
    }
    bucketStart[Buckets] = start;
    // The reserved places do not overlap between slices, so they can write to `scratch` at once
    // without locking.
    Slices::forEachSlice(
        n,
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            quint32* place = places.data() + slice * Buckets;
            for (std::size_t i = begin; i < end; ++i)
                scratch[place[digitOf(words[i])]++] = words[i];
        },
        slices);

    // With digitLow equal to `low`, the spread has already ordered the whole key.
    if (digitLow > low) {
        // Made here: the slices must not throw.
        const std::size_t sliceCounts = countsFor(low, digitLow);
        std::vector<quint32> counts(slices * sliceCounts);
        std::atomic<std::size_t> next = 0;
        Slices::forEachSlice(
            n,
            [&](std::size_t slice, std::size_t, std::size_t) {
                // Slices draw bucket numbers from the shared counter instead of taking fixed
                // shares, so one that meets a large bucket does not hold up the rest. A number is
                // handed out once, so no two slices sort the same bucket.
                for (std::size_t b = next++; b < Buckets; b = next++) {
                    const std::size_t first = bucketStart[b];
                    const std::size_t size = bucketStart[b + 1] - first;
                    if (size < 2)
                        continue;
                    const std::span<quint64> bucket(scratch.data() + first, size);
                    // std::sort is not stable, but the words carry their distinct positions in the
                    // low bits, so comparing whole words settles ties by position. For larger
                    // buckets the matching stretch of `words` is free as working space, its
                    // contents having moved to `scratch`.
                    if (size <= 4096)
                        std::sort(bucket.begin(), bucket.end());
                    else
                        lsdRadixSort(bucket, std::span<quint64>(words.data() + first, size),
                                     std::span<quint32>(counts.data() + slice * sliceCounts, sliceCounts),
                                     low, digitLow);
                }
            },
            slices);
    }
    // The sorted words are in `scratch`, whichever way the buckets were handled.
    words.swap(scratch);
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

// Replaces the code of an existing row and leaves its kind alone. In narrow storage the code is
// written as it is, which suits texts and byte strings; numbers are kept there as distances from
// m_base and must not be set this way.
void QuerySorter::Cells::setCode(std::size_t row, quint64 code)
{
    if (!m_isWide && code > std::numeric_limits<quint32>::max())
        widen();
    if (m_isWide)
        m_wide[row] = code;
    else
        m_narrow[row] = quint32(code);
}

// Moves the column to 64-bit codes. The old codes are read through code() while m_isWide is still
// false, so the flag may change only after the copy. The capacity reserved earlier is carried
// over, with room for at least one further row.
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

// Returns the value's index in `values`, numbered by first appearance: "b", "a", "b" give 0, 1, 0.
// Such a code tells equality but not order until rankDistinct() has replaced it. For texts
// `shared` is asked first, and a known answer saves the lookup in `index`.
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

// The other members take their sizes from m_keys, since `keys` has been moved from. This needs
// m_keys to be declared before them in the class.
QuerySorter::QuerySorter(std::vector<Key> keys)
    : m_keys(std::move(keys)), m_cells(m_keys.size()), m_texts(m_keys.size()), m_bytes(m_keys.size())
{}

QuerySorter::~QuerySorter() = default;

void QuerySorter::reserve(std::size_t rows)
{
    for (Cells& cells : m_cells)
        cells.reserve(rows);
}

// Adds one cell to each key's column, so the columns stay equally long and a cell's index is the
// row's position. Codes from integerCode() and realCode() are not comparable with each other, so a
// key's numbers must come through the same one to sort by value.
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
                // As -1 is below 0, True sorts before False in ascending order.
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
                // Before day zero a raw OLE date is not in time order, because its fraction counts
                // forward within the day: -1.75 is later than -1.25 though numerically smaller.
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

// Adds the rows of `from` behind the present ones. textCodes and bytesCodes are indexed by the
// codes used in `from` and give the codes valid here. The narrow attempt is undone completely if
// one code does not fit, and the rows are then pushed singly.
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
        // A narrow number is stored as its distance from the base plus 2^31, so changing the base
        // only shifts it. With bases 1000 here and 1010 there, a number stored as 2^31 + 5 has
        // distance 15 from this base and is stored as 2^31 + 15.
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
        // The row that did not fit was pushed too, with its code cut to 32 bits, so the lengths go
        // back to those before the attempt. A base taken over from `from` goes as well.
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

// Moves the other sorter's column k behind this one's and leaves it empty there. Its distinct
// values are added here first to learn their codes: if this sorter holds "a", "b" and the other
// "b", "c", its codes 0 and 1 become 1 and 2. Only entries of key k are touched in either sorter,
// so different keys can be joined at the same time.
void QuerySorter::appendKey(std::size_t k, QuerySorter& other)
{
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

// Makes one task per key, and the tasks may run in any order or at once. Each goes through
// `others` in the same order, which keeps a row's cells at one position across the keys. Ordering
// must wait until the tasks are finished.
std::vector<std::function<void()>> QuerySorter::appendTasks(const std::vector<QuerySorter*>& others)
{
    std::vector<std::function<void()>> tasks;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        // Holds `others` by reference, so the caller's vector and this sorter must outlive the
        // tasks.
        tasks.emplace_back([this, k, &others] {
            for (QuerySorter* other : others) {
                Q_ASSERT(other->m_keys.size() == m_keys.size());
                appendKey(k, *other);
            }
        });
    }
    return tasks;
}

// Replaces the codes of texts and byte strings, numbered by appearance, with ranks in sort order,
// and drops the distinct values. denseRanks() and narrowCodes() compare codes directly, so this
// has to come before them, and once per key, as a second run would find no values to rank.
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
        // Texts "b", "A", "a" with codes 0, 1, 2 are ordered "A", "a", "b" and get ranks 1, 0, 0
        // by code.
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
        // The byte strings are distinct, so the place in the order serves as the rank.
        for (std::size_t i = 0; i < order.size(); ++i)
            bytesRank[order[i]] = i;
    }
    // A rank is below the number of rows, so no code is widened here and slices write apart.
    Cells& cells = m_cells[key];
    Slices::forEachRange(cells.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (cells.kind(i) == Text)
                cells.setCode(i, textRank[std::size_t(cells.code(i))]);
            else if (cells.kind(i) == Bytes)
                cells.setCode(i, bytesRank[std::size_t(cells.code(i))]);
        }
    });
    texts = {};
    bytes = {};
}

// Gives each row a rank that orders the key ascending, equal values sharing one, and returns a
// number above every rank. order() uses that number as a multiplier, so it may be larger than the
// count of distinct values but not smaller.
quint64 QuerySorter::denseRanks(std::size_t key, Slices::Buffer<quint32>& ranks) const
{
    const Cells& cells = m_cells[key];
    const std::size_t n = cells.size();
    ranks.resize(n);
    // Texts are ranked already: NULL comes first, then the text ranks, without sorting rows.
    const std::size_t slices = Slices::sliceCount(n);
    std::vector<quint64> sliceMost(slices, 0);
    // Chars rather than bools: std::vector<bool> packs its elements into bits, and slices writing
    // neighbouring ones at once would disturb each other.
    std::vector<char> sliceTextsOnly(slices, 1);
    Slices::forEachSlice(
        n,
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            quint64 most = 0;
            for (std::size_t i = begin; i < end; ++i) {
                if (cells.kind(i) == Number || cells.kind(i) == Bytes) {
                    sliceTextsOnly[slice] = 0;
                    return;
                }
                most = std::max(most, cells.code(i));
            }
            sliceMost[slice] = most;
        },
        slices);
    if (std::all_of(sliceTextsOnly.begin(), sliceTextsOnly.end(), [](char only) { return only != 0; })) {
        Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                ranks[i] = cells.kind(i) == Null ? 0 : quint32(cells.code(i) + 1);
        });
        // NULL has rank 0 and text rank r becomes r + 1, so text ranks 0 to 2 give ranks up to 3
        // and a limit of 4, whether or not a NULL occurs.
        return *std::max_element(sliceMost.begin(), sliceMost.end()) + 2;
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
    // Even without rows the result is not zero, as order() divides by it.
    return n == 0 ? 1 : quint64(rank) + 1;
}

// Returns false, leaving `codes` unfilled, when the column mixes kinds other than NULL or spans
// too wide a range. On success the key's direction is already worked into the codes, so they are
// to be sorted ascending.
bool QuerySorter::narrowCodes(std::size_t key, Slices::Buffer<quint32>& codes) const
{
    // NULL and one other kind whose codes span less than 32 bits (texts by rank, whole numbers
    // such as an identifier): NULL first (last when descending), then the codes from the least.
    const Cells& cells = m_cells[key];
    const std::size_t n = cells.size();
    struct Span
    {
        Kind kind = Null;
        bool mixed = false;
        quint64 least = std::numeric_limits<quint64>::max();
        quint64 most = 0;
    };
    const std::size_t slices = Slices::sliceCount(n);
    std::vector<Span> spans(slices);
    Slices::forEachSlice(
        n,
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            Span span;
            for (std::size_t i = begin; i < end; ++i) {
                if (cells.kind(i) == Null)
                    continue;
                if (span.kind != Null && cells.kind(i) != span.kind) {
                    span.mixed = true;
                    break;
                }
                span.kind = cells.kind(i);
                span.least = std::min(span.least, cells.code(i));
                span.most = std::max(span.most, cells.code(i));
            }
            spans[slice] = span;
        },
        slices);
    Kind kind = Null;
    quint64 least = std::numeric_limits<quint64>::max();
    quint64 most = 0;
    for (const Span& span : spans) {
        // A slice that holds nothing but NULLs reports kind Null and fits with any other.
        if (span.mixed || (kind != Null && span.kind != Null && span.kind != kind))
            return false;
        if (span.kind == Null)
            continue;
        kind = span.kind;
        least = std::min(least, span.least);
        most = std::max(most, span.most);
    }
    // The limit leaves room for NULL beside the values: 0 when ascending, the largest 32-bit
    // number when descending. Doubles usually fail here, as the codes of 1.0 and 2.0 are 2^52
    // apart. With NULLs alone, `least` and `most` still hold their starting values and say
    // nothing.
    if (kind != Null && most - least >= std::numeric_limits<quint32>::max() - 1)
        return false;
    const bool descending = m_keys[key].descending;
    codes.resize(n);
    // Whole numbers 10 and 12 with a NULL give 1, 3 and 0 ascending; descending they give 2, 0 and
    // the largest 32-bit number.
    Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (cells.kind(i) == Null)
                codes[i] = descending ? std::numeric_limits<quint32>::max() : 0;
            else
                codes[i] = descending ? quint32(most - cells.code(i)) : quint32(cells.code(i) - least + 1);
        }
    });
    return true;
}

// Expects rows[i] to belong to the i-th row added. The cells are used up by order(), so a sorter
// sorts one list.
void QuerySorter::sort(std::vector<quint32>& rows)
{
    if (m_keys.empty() || rows.size() < 2)
        return;
    Q_ASSERT(rows.size() == m_cells.front().size());
    rows = Slices::reordered(rows, order());
}

// Returns the positions of the added rows in sorted order: element 0 is the position of the row
// that comes first.
Slices::Buffer<quint32> QuerySorter::order()
{
    const std::size_t n = m_cells.empty() ? 0 : m_cells.front().size();
    if (n < 2) {
        Slices::Buffer<quint32> positions(n);
        std::iota(positions.begin(), positions.end(), quint32(0));
        return positions;
    }
    // The keys fold into one dense rank per row, first key most significant. The last key goes
    // into the final sort as 32-bit codes where they fit, else it folds too; one sort of
    // (rank, code, position) then gives the order, equal keys keeping their position.
    const std::size_t last = m_keys.size() - 1;
    rankDistinct(last);
    Slices::Buffer<quint32> lastCodes;
    const bool lastNarrow = narrowCodes(last, lastCodes);
    if (lastNarrow)
        m_cells[last] = {};
    const std::size_t folded = lastNarrow ? last : m_keys.size();
    // Each row's folded keys, with every value below `range`. They start at zero because the fold
    // multiplies what is there, and they stay zero when the only key goes into the final sort as
    // narrow codes.
    Slices::Buffer<quint64> prefix(n);
    Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
        std::fill(prefix.begin() + std::ptrdiff_t(begin), prefix.begin() + std::ptrdiff_t(end), 0);
    });
    quint64 range = 1;
    for (std::size_t k = 0; k < folded; ++k) {
        Slices::Buffer<quint32> ranks;
        // The last key was ranked above, before narrowCodes() looked at it.
        if (k != last)
            rankDistinct(k);
        const quint64 count = denseRanks(k, ranks);
        m_cells[k] = {};
        // Mirrors the ranks: with a count of 4, rank 0 becomes 3 and NULL moves to the end.
        if (m_keys[k].descending) {
            Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i)
                    ranks[i] = quint32(count - 1 - ranks[i]);
            });
        }
        // Dividing tests whether range * count would overflow without computing it. After
        // renumbering, `range` is at most the number of rows, so the product fits again.
        if (range > std::numeric_limits<quint64>::max() / count) {
            // Too many combinations for 64 bits: renumber what is folded so far densely.
            std::vector<quint32> byValue(n);
            std::iota(byValue.begin(), byValue.end(), quint32(0));
            std::sort(byValue.begin(), byValue.end(),
                      [&](quint32 a, quint32 b) { return prefix[a] < prefix[b]; });
            Slices::Buffer<quint64> renumbered(n);
            quint64 rank = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && prefix[byValue[i]] != prefix[byValue[i - 1]])
                    ++rank;
                renumbered[byValue[i]] = rank;
            }
            prefix = std::move(renumbered);
            range = rank + 1;
        }
        // Works like adding a digit in base `count`: with counts 3 and 4, ranks 2 and 1 fold to 2
        // * 4 + 1 = 9, below the new range of 12. Earlier keys therefore outweigh later ones.
        Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                prefix[i] = prefix[i] * count + ranks[i];
        });
        range *= count;
    }

    // Rank, code and position in one word where they fit: a radix sort over the rank and code
    // bits, stable, so equal keys keep their position.
    quint64 codeLimit = 1;
    if (lastNarrow) {
        const std::size_t slices = Slices::sliceCount(n);
        std::vector<quint64> limits(slices, 1);
        Slices::forEachSlice(
            n,
            [&](std::size_t slice, std::size_t begin, std::size_t end) {
                quint32 most = 0;
                for (std::size_t i = begin; i < end; ++i)
                    most = std::max(most, lastCodes[i]);
                limits[slice] = quint64(most) + 1;
            },
            slices);
        // One more than the largest code in use, so a key of small codes takes few bits in the
        // packed word.
        codeLimit = *std::max_element(limits.begin(), limits.end());
    }
    // For 1000 rows the largest position, 999, takes 10 bits and leaves 54 for the key. With at
    // least two rows this is 1 or more, so the shift below stays under 64.
    const int positionBits = std::bit_width(quint64(n - 1));
    const quint64 keyLimit = quint64(1) << (64 - positionBits);
    if (range <= keyLimit && codeLimit <= keyLimit / range) {
        Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const quint64 key = prefix[i] * codeLimit + (lastNarrow ? lastCodes[i] : 0);
                prefix[i] = key << positionBits | i;
            }
        });
        lastCodes = {};
        // The sort skips the position bits and relies on the words being in position order
        // already. If all rows share one possible key, the width is 0 and the order stays as it
        // is.
        radixSort(prefix, positionBits, positionBits + std::bit_width(range * codeLimit - 1));
        const quint64 positionMask = (quint64(1) << positionBits) - 1;
        Slices::Buffer<quint32> positions(n);
        Slices::forEachRange(n, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                positions[i] = quint32(prefix[i] & positionMask);
        });
        return positions;
    }

    // Used when rank, code and position do not fit in 64 bits together. Comparing the position
    // last makes the unstable std::sort keep equal keys in their order.
    struct Entry
    {
        quint64 rank;
        quint32 code;
        quint32 position;
    };
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = {prefix[i], lastNarrow ? lastCodes[i] : 0, quint32(i)};
    prefix = {};
    lastCodes = {};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.code != b.code ? a.code < b.code : a.position < b.position;
    });
    Slices::Buffer<quint32> positions(n);
    for (std::size_t i = 0; i < n; ++i)
        positions[i] = entries[i].position;
    return positions;
}
