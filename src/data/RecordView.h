#pragma once

#include "TextSearch.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class ResultSet;
class ValueFormatter;

/// Which rows of a query result a data set shows, and in which order: every row in the result's
/// own order, or sorted by one field, and all of them or only those in which a filter text is
/// found. Positions (from 0) are what the data set calls its records; rows are the result's.
///
/// A filter is searched in steps, in the shown order, so that a window can show the first matches
/// at once and stay live while a large table is searched: until the search is complete the view
/// holds the matches found so far. What is known about a row stays known while the user types
/// on: when the new text contains the old one, a row without the old text is not read again.
class RecordView
{
public:
    explicit RecordView(int rows = 0);
    ~RecordView();
    RecordView(RecordView&&) noexcept;
    RecordView& operator=(RecordView&&) noexcept;

    /// The positions shown (found so far while a search runs).
    int count() const;
    /// The result row at a position (0 <= position < count()).
    int row(int position) const;
    /// The position of a result row; -1 when it is not shown.
    int position(int row) const;

    /// The sorting field, -1 for the result's own order.
    int sortField() const { return m_sortField; }
    bool sortDescending() const { return m_descending; }
    /// Orders the rows by one field of result as ORDER BY does: Jet's collation ignoring letter
    /// case, NULL first, descending the reverse, equal values in the result's order. field -1
    /// gives back the result's own order. Throws DataError when a value cannot be read; the view
    /// is then unchanged.
    void sort(ResultSet& result, int field, bool descending);

    /// The filter text as given; empty when every row is shown.
    const QString& filterText() const { return m_filterText; }
    /// Shows only the rows in which some field's display text contains text (see TextSearch);
    /// a text that folds to nothing shows every row again.
    void setFilter(const QString& text);
    /// True while rows are left to search.
    bool searching() const;
    /// Searches on in the shown order until about `budgetNs` nanoseconds have passed (or the end),
    /// appending the matches; returns how many were appended. A field that cannot be read counts
    /// as empty.
    int search(ResultSet& result, const ValueFormatter& formatter, qint64 budgetNs);
    /// The share of rows searched, 0 to 1 (1 without a filter).
    double progress() const;

private:
    enum State : quint8 { Untested, Matches, Fails };

    int rowAt(int orderPosition) const
    {
        return m_order.empty() ? orderPosition : int(m_order[orderPosition]);
    }
    bool matches(ResultSet& result, const ValueFormatter& formatter, int row);
    /// Takes in the rows whose state is known, from where the search stands to the first unknown.
    void advanceOverKnown();

    int m_rows = 0;
    std::vector<quint32> m_order; ///< empty: the result's order
    int m_sortField = -1;
    bool m_descending = false;

    QString m_filterText;
    std::unique_ptr<TextSearch> m_search; ///< null without a filter
    std::vector<quint32> m_shown;         ///< with a filter: the matches found so far, in order
    int m_searched = 0;                   ///< positions of the order searched
    std::vector<quint8> m_state;          ///< per result row, for the current filter text
    QString m_scratch;
};
