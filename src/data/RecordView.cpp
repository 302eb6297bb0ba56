/*
 * Orders and filters result rows by their numbers. sort() builds the list of row numbers that
 * rowAt() reads, and setFilter() keeps one state for each result row. search() then walks the
 * order in short steps, tests what is still unknown and appends the matches to the shown list.
 * Because states belong to rows and not to positions, both a new sort and a new filter text can
 * replay them through advanceOverKnown() without reading those rows again.
 */
#include "RecordView.h"

#include "DataError.h"
#include "QueryErrors.h"
#include "QuerySorter.h"
#include "ResultSet.h"
#include "ValueFormatter.h"

#include <QElapsedTimer>
#include <algorithm>
#include <numeric>

RecordView::RecordView(int rows) : m_rows(rows) {}

RecordView::~RecordView() = default;
RecordView::RecordView(RecordView&&) noexcept = default;
RecordView& RecordView::operator=(RecordView&&) noexcept = default;

int RecordView::count() const
{
    return m_search ? int(m_shown.size()) : m_rows;
}

int RecordView::row(int position) const
{
    return m_search ? int(m_shown[std::size_t(position)]) : rowAt(position);
}

int RecordView::position(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    if (m_search) {
        // The matches are in shown order, not in row order, so a binary search would miss rows.
        const auto it = std::find(m_shown.begin(), m_shown.end(), quint32(row));
        return it == m_shown.end() ? -1 : int(it - m_shown.begin());
    }
    if (m_order.empty())
        return row;
    const auto it = std::find(m_order.begin(), m_order.end(), quint32(row));
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

void RecordView::sort(ResultSet& result, int field, bool descending)
{
    // The order is built aside and moved in after the sorter is done, so a value that cannot be
    // read leaves the view as it was.
    std::vector<quint32> order;
    if (field >= 0) {
        QuerySorter sorter({{0, descending}});
        sorter.reserve(std::size_t(m_rows));
        for (int r = 0; r < m_rows; ++r) {
            const Value value = QueryErrors::guarded([&] { return result.value(r, field); });
            sorter.add({&value, 1});
        }
        order.resize(std::size_t(m_rows));
        std::iota(order.begin(), order.end(), quint32(0));
        sorter.sort(order);
    }
    m_order = std::move(order);
    m_sortField = field < 0 ? -1 : field;
    m_descending = field >= 0 && descending;
    if (m_search) {
        // The matches are known row by row: only their order is new.
        m_shown.clear();
        m_searched = 0;
        advanceOverKnown();
    }
}

void RecordView::setFilter(const QString& text)
{
    auto search = std::make_unique<TextSearch>(text);
    if (search->isEmpty()) {
        m_filterText.clear();
        m_search.reset();
        m_shown = {};
        m_state = {};
        m_searched = 0;
        return;
    }
    if (m_search) {
        const QString& before = m_search->foldedNeedle();
        const QString& now = search->foldedNeedle();
        // A row without the old text has not the longer one either; a row with the old text has
        // the shorter one too. Anything else must be read again.
        const bool longer = now.contains(before);
        const bool shorter = before.contains(now);
        // Going from "ab" to "abc" sets longer only: failed rows stay failed and matched rows are
        // tested again. Going back sets shorter only and does the reverse. The same text keeps
        // both.
        for (quint8& state : m_state) {
            if ((state == Fails && !longer) || (state == Matches && !shorter))
                state = Untested;
        }
    } else {
        m_state.assign(std::size_t(m_rows), Untested);
    }
    m_filterText = text;
    m_search = std::move(search);
    m_shown.clear();
    m_searched = 0;
    advanceOverKnown();
}

bool RecordView::searching() const
{
    return m_search && m_searched < m_rows;
}

double RecordView::progress() const
{
    // A view of no rows counts as done, which also avoids dividing by zero.
    return m_search && m_rows > 0 ? double(m_searched) / double(m_rows) : 1.0;
}

void RecordView::advanceOverKnown()
{
    // Stops at the first untested row even when later ones are known, since appending those first
    // would put the matches out of shown order.
    while (m_searched < m_rows) {
        const quint8 state = m_state[std::size_t(rowAt(m_searched))];
        if (state == Untested)
            break;
        if (state == Matches)
            m_shown.push_back(quint32(rowAt(m_searched)));
        ++m_searched;
    }
}

int RecordView::search(ResultSet& result, const ValueFormatter& formatter, qint64 budgetNs)
{
    if (!m_search)
        return 0;
    const std::size_t before = m_shown.size();
    QElapsedTimer clock;
    clock.start();
    while (m_searched < m_rows) {
        const int r = rowAt(m_searched);
        quint8& state = m_state[std::size_t(r)];
        if (state == Untested)
            state = matches(result, formatter, r) ? Matches : Fails;
        if (state == Matches)
            m_shown.push_back(quint32(r));
        ++m_searched;
        // The clock is read only when the count reaches a multiple of 32. A call that starts at 45
        // runs to 64 at least, or to the last row, so even a budget of 0 makes progress.
        if ((m_searched & 31) == 0 && clock.nsecsElapsed() >= budgetNs)
            break;
    }
    return int(m_shown.size() - before);
}

bool RecordView::matches(ResultSet& result, const ValueFormatter& formatter, int row)
{
    const int fields = result.fieldCount();
    for (int f = 0; f < fields; ++f) {
        Value value;
        try {
            value = result.value(row, f);
        } catch (const DataError&) {
            continue;
        } catch (const std::exception&) {
            continue;
        }
        if (isNull(value))
            continue;
        // Stored text is searched directly. Text held for a Numeric field still goes through the
        // formatter, because the filter looks at what is displayed.
        if (const QString* text = std::get_if<QString>(&value);
            text && result.fields()[std::size_t(f)].jetType != JetType::Numeric) {
            if (m_search->foundIn(*text))
                return true;
            continue;
        }
        m_scratch.truncate(0);
        formatter.appendDisplayText(m_scratch, value, result.fields()[std::size_t(f)]);
        if (m_search->foundIn(m_scratch))
            return true;
    }
    return false;
}
