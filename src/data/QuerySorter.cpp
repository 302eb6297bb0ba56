/*
 * Sorts row numbers by keys that are first reduced to small cells, so that comparing rows rarely
 * touches the original values. add() appends one cell per key for each row, and texts are stored
 * there as an index into the key's distinct texts. sort() turns those indexes into collation
 * ranks, then orders the rows. All rows must be added before sort(), because ranks and new indexes
 * cannot be told apart in a cell.
 */
#include "QuerySorter.h"

#include "ValueText.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

QuerySorter::QuerySorter(std::vector<Key> keys)
    : m_keys(std::move(keys)), m_cells(m_keys.size()), m_texts(m_keys.size())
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
        Cell cell;
        switch (v.index()) {
        // NULL keeps the default cell, whose kind is Null.
        case 0:
            break;
        case 1:
            cell.kind = Cell::Integer;
            cell.integer = std::get<bool>(v) ? -1 : 0; // Jet's True is -1
            break;
        case 2:
            cell.kind = Cell::Integer;
            cell.integer = std::get<qint64>(v);
            break;
        case 3:
            cell.kind = Cell::Real;
            cell.real = std::get<double>(v);
            break;
        case 4:
            cell.kind = Cell::Integer;
            cell.integer = std::get<Currency>(v).scaled;
            break;
        case 5:
            cell.kind = Cell::Real;
            // Raw OLE dates before 30 December 1899 do not sort by time: -1.75 is later in the
            // same day than -1.25, though the smaller number.
            cell.real = oleDateLinear(std::get<OleDate>(v));
            break;
        case 6: {
            Texts& texts = m_texts[k];
            const QString& text = std::get<QString>(v);
            auto it = texts.index.constFind(text);
            // The lookup is exact, so "Lab" and "lab" get separate indexes here and only come
            // together when ranked.
            if (it == texts.index.constEnd()) {
                it = texts.index.insert(text, qint64(texts.values.size()));
                texts.values.push_back(text);
            }
            cell.kind = Cell::Text;
            cell.integer = it.value();
            break;
        }
        case 7:
            cell.kind = Cell::Bytes;
            cell.integer = qint64(m_bytes.size());
            m_bytes.push_back(std::get<QByteArray>(v));
            break;
        }
        m_cells[k].push_back(cell);
    }
}

void QuerySorter::rankTexts()
{
    // A default collator follows the current default locale.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        Texts& texts = m_texts[k];
        if (texts.values.empty())
            continue;
        std::vector<qint64> order(texts.values.size());
        std::iota(order.begin(), order.end(), qint64(0));
        std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
            return collator.compare(texts.values[std::size_t(a)], texts.values[std::size_t(b)]) < 0;
        });
        // Texts the collation holds equal (differing only in letter case) share a rank.
        std::vector<qint64> rank(texts.values.size());
        qint64 current = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Neighbours in sorted order are compared, so "Aula", "aula", "Lab" get ranks 0, 0, 1.
            if (i > 0 && collator.compare(texts.values[std::size_t(order[i - 1])],
                                          texts.values[std::size_t(order[i])]) != 0)
                ++current;
            rank[std::size_t(order[i])] = current;
        }
        for (Cell& cell : m_cells[k]) {
            if (cell.kind == Cell::Text)
                cell.integer = rank[std::size_t(cell.integer)];
        }
        // Frees the texts, and makes a later call skip this column instead of taking its ranks for
        // indexes.
        texts = Texts();
    }
}

int QuerySorter::compare(const Cell& a, const Cell& b) const
{
    if (a.kind != b.kind) {
        // NULL first; other mixtures only come from a damaged file and need only be consistent.
        return a.kind < b.kind ? -1 : 1;
    }
    switch (a.kind) {
    case Cell::Null:
        return 0;
    case Cell::Integer:
    case Cell::Text:
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    case Cell::Real:
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    case Cell::Bytes: {
        const QByteArray& x = m_bytes[std::size_t(a.integer)];
        const QByteArray& y = m_bytes[std::size_t(b.integer)];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
    return 0;
}

void QuerySorter::sort(std::vector<quint32>& rows)
{
    rankTexts();
    // Positions are sorted rather than the rows themselves, because cells are found by the order
    // of add(). Rows 40, 7, 12 with keys 3, 1, 2 give the order 1, 2, 0 and so 7, 12, 40.
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            const int c = compare(m_cells[k][a], m_cells[k][b]);
            // Descending only flips the test for unequal keys, which moves NULLs to the end; equal
            // keys go on to the next key.
            if (c != 0)
                return m_keys[k].descending ? c > 0 : c < 0;
        }
        // Equal on every key: neither row comes before the other, and the stable sort keeps them
        // as they were added.
        return false;
    });
    std::vector<quint32> sorted(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}
