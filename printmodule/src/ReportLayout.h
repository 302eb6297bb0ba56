#pragma once

#include "ReportGeometry.h"

#include <QString>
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
class ReportLayout
{
public:
    /// Reads the group fields of every record (the only data read before painting); the data set
    /// may throw. groupFields are field positions, outermost first.
    ReportLayout(const Tp07DataSet& data, const std::vector<int>& groupFields,
                 const ReportGeometry& geometry);

    int itemCount() const { return m_items.empty() ? m_recordCount + 1 : int(m_items.size()); }
    ReportItem item(int index) const;
    int pageCount() const { return int(m_pageStarts.size()); }
    int firstItem(int page) const { return m_pageStarts[std::size_t(page)]; }
    int endItem(int page) const;
    int recordCount() const { return m_recordCount; }
    int groupLevels() const { return m_groupLevels; }
    /// How many outer group levels a page repeats at its top because it starts inside them.
    int continuedLevels(int page) const;

    double itemHeight(const ReportItem& item) const;

private:
    void paginate();
    int continuedLevelsBefore(const ReportItem& first) const;

    const ReportGeometry& m_geometry;
    int m_recordCount = 0;
    int m_groupLevels = 0;
    std::vector<ReportItem> m_items; ///< empty when ungrouped: item i is then record i
    std::vector<int> m_pageStarts;
};
