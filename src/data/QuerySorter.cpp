#include "QuerySorter.h"

#include "ValueText.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

struct QuerySorter::Private
{
    QCollator collator;
};

QuerySorter::QuerySorter(std::vector<Key> keys)
    : m_keys(std::move(keys)), m_cells(m_keys.size()), d(std::make_unique<Private>())
{
    d->collator.setCaseSensitivity(Qt::CaseInsensitive);
}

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
            cell.real = oleDateLinear(std::get<OleDate>(v));
            break;
        case 6:
            cell.kind = Cell::Text;
            cell.integer = qint64(m_texts.size());
            m_texts.push_back(d->collator.sortKey(std::get<QString>(v)));
            break;
        case 7:
            cell.kind = Cell::Bytes;
            cell.integer = qint64(m_bytes.size());
            m_bytes.push_back(std::get<QByteArray>(v));
            break;
        }
        m_cells[k].push_back(cell);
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
        return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
    case Cell::Real:
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    case Cell::Text:
        return m_texts[std::size_t(a.integer)].compare(m_texts[std::size_t(b.integer)]);
    case Cell::Bytes: {
        const QByteArray& x = m_bytes[std::size_t(a.integer)];
        const QByteArray& y = m_bytes[std::size_t(b.integer)];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
    return 0;
}

void QuerySorter::sort(std::vector<quint32>& rows) const
{
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        for (std::size_t k = 0; k < m_keys.size(); ++k) {
            const int c = compare(m_cells[k][a], m_cells[k][b]);
            if (c != 0)
                return m_keys[k].descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<quint32> sorted(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}
