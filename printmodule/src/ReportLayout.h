#pragma once

#include "ReportGeometry.h"

#include <QString>
#include <QStringView>
#include <span>
#include <vector>

class Tp07DataSet;

/// One line of the report's body.
struct ReportItem
{
    enum class Kind : qint8 { Record, GroupHeader, Summary };
    int row = 0; ///< the record (from 0) the line belongs to; for the summary the record count
    Kind kind = Kind::Record;
    qint8 level = 0; ///< group level of a header
};

/// The report's body as a sequence of lines, and where the pages break.
///
/// Records are laid out in the data set's order. With groups, a header line for a level is put
/// before every record whose value of that level's field, or of an outer level's field, differs
/// from the record before it. A header block is never left at the foot of a page without its
/// first record, and a page that starts inside a group repeats the group's headers.
///
/// With groups every record's group fields must be read to know where the pages break, which on
/// a large data set takes as long as reading it. The layout can therefore be built in steps: the
/// first pages are ready to paint after reading only the records they show, and the rest follows
/// with layOut(), so a preview shows its first page at once and counts the pages afterwards.
class ReportLayout
{
public:
    static constexpr int AllPages = -1;

    /// Reads the group fields of the records (the only data read before painting) until
    /// readyPages pages are final, or of every record with AllPages; the data set may throw.
    /// groupFields are field positions, outermost first.
    ReportLayout(const Tp07DataSet& data, const std::vector<int>& groupFields, const ReportGeometry& geometry,
                 int readyPages = AllPages);

    /// Reads up to rows more records and breaks the pages they fill. True when the whole report is
    /// laid out. The data set may throw; the layout then stays as it was before the failing record.
    bool layOut(int rows);
    bool complete() const { return m_complete; }
    /// Pages whose lines are final: all of them once complete, else those before the page still
    /// being filled.
    int readyPages() const { return m_complete ? pageCount() : pageCount() - 1; }

    int itemCount() const
    {
        return m_groupLevels == 0
                   ? m_recordCount + 1
                   : m_rowsRead + int(m_headers.size()) + (m_rowsRead == m_recordCount ? 1 : 0);
    }
    ReportItem item(int index) const;
    /// The number of pages; before the layout is complete, the pages begun so far.
    int pageCount() const { return int(m_pageStarts.size()); }
    int firstItem(int page) const { return m_pageStarts[std::size_t(page)]; }
    int endItem(int page) const;
    int recordCount() const { return m_recordCount; }
    int recordsLaidOut() const { return m_groupLevels == 0 ? m_recordCount : m_rowsRead; }
    int groupLevels() const { return m_groupLevels; }
    /// How many outer group levels a page repeats at its top because it starts inside them.
    int continuedLevels(int page) const;

    double itemHeight(const ReportItem& item) const;

private:
    void readRecord(int row, std::span<const QStringView> keys);
    void paginate();
    int continuedLevelsBefore(const ReportItem& first) const;

    const Tp07DataSet& m_data;
    const ReportGeometry& m_geometry;
    std::vector<int> m_groupFields;
    int m_recordCount = 0;
    int m_groupLevels = 0;
    /// A group header line: its place among the items and its level. The records fill the places
    /// between the headers in order (a header belongs to the record after it) and the summary
    /// comes last, so only the headers are kept: a few bytes per group, not per record.
    struct Header
    {
        int item = 0;
        int level = 0;
    };
    /// How many headers come at or before item `index`; quick for an item near the last one asked.
    std::size_t headersUpTo(int index) const;

    std::vector<Header> m_headers;
    mutable int m_lastIndex = -1;          ///< the item headersUpTo() was last asked about
    mutable std::size_t m_lastHeaders = 0; ///< and its answer
    std::vector<QString> m_previousKeys;
    int m_rowsRead = 0;
    std::vector<int> m_pageStarts;
    int m_paginated = 0; ///< items already placed on pages
    double m_pageFilled = 0;
    bool m_complete = false;
};
