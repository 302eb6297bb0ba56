/*
 * Turns records into numbered body lines (group headers, records, a closing summary) and finds the
 * line each page starts with. The constructor and later layOut() calls read the group fields in
 * record order; readRecord() notes where headers fall, then paginate() goes on from the last
 * placed line. No line is stored for a record: item() works out what stands at an index from the
 * header positions. Without groups no fields are read and one layOut() call finishes.
 */
#include "ReportLayout.h"

#include "Tp07.h"

#include <algorithm>

namespace {

// Records read per step while the first pages are laid out: small, so a first page needs little
// more than its own records.
constexpr int FirstPagesStep = 64;

} // namespace

// The data set and the geometry are held by reference, so both must outlive the layout.
ReportLayout::ReportLayout(const Tp07DataSet& data, const std::vector<int>& groupFields,
                           const ReportGeometry& geometry, int readyPages)
    : m_data(data), m_geometry(geometry), m_groupFields(groupFields),
      m_recordCount(std::max(0, data.recordCount())), m_groupLevels(int(groupFields.size())),
      m_previousKeys(groupFields.size()), m_pageStarts(1, 0)
{
    if (readyPages == AllPages)
        layOut(m_recordCount);
    else
        while (!layOut(FirstPagesStep) && this->readyPages() < readyPages) {
        }
}

bool ReportLayout::layOut(int rows)
{
    if (m_complete)
        return true;
    if (m_groupLevels > 0) {
        // Compared by subtraction, so a very large rows cannot overflow the sum.
        const int end = m_recordCount - m_rowsRead > rows ? m_rowsRead + rows : m_recordCount;
        try {
            if (m_rowsRead < end)
                m_data.texts(m_rowsRead, end, m_groupFields,
                             [this](int row, std::span<const QStringView> keys) {
                                 readRecord(row, keys);
                                 ++m_rowsRead;
                                 return true;
                             });
        } catch (...) {
            // A record's lines are added only once all its fields are read: what came before it
            // stays laid out.
            paginate();
            throw;
        }
    }
    m_complete = m_groupLevels == 0 || m_rowsRead == m_recordCount;
    paginate();
    return m_complete;
}

void ReportLayout::readRecord(int row, std::span<const QStringView> keys)
{
    // Record 0 always opens every level; its keys may be empty and so equal the initial previous
    // keys.
    int changed = row == 0 ? 0 : m_groupLevels;
    for (int level = 0; level < m_groupLevels; ++level) {
        QString& previous = m_previousKeys[std::size_t(level)];
        const QStringView key = keys[std::size_t(level)];
        if (key != previous) {
            // Only the outermost change counts, and it reopens all levels below it. For (A,x),
            // (A,y), (B,y) the headers take items 0 and 1, then 3, then 5 and 6: the last record
            // repeats the y header because A became B.
            if (changed == m_groupLevels)
                changed = level;
            previous = key.toString();
        }
    }
    // The record's own item follows its headers: row + headers before it.
    for (int level = changed; level < m_groupLevels; ++level)
        m_headers.push_back({row + int(m_headers.size()), level});
}

std::size_t ReportLayout::headersUpTo(int index) const
{
    // Pagination and painting go through the items one after another.
    constexpr int Near = 64;
    std::size_t count;
    // Headers are only ever appended, so for an index at or shortly after the last one the count
    // can go on from the cached answer; a step back needs the binary search.
    if (m_lastIndex >= 0 && index >= m_lastIndex && index - m_lastIndex <= Near) {
        count = m_lastHeaders;
        while (count < m_headers.size() && m_headers[count].item <= index)
            ++count;
    } else {
        count = std::size_t(std::upper_bound(m_headers.begin(), m_headers.end(), index,
                                             [](int i, const Header& h) { return i < h.item; }) -
                            m_headers.begin());
    }
    m_lastIndex = index;
    m_lastHeaders = count;
    return count;
}

ReportItem ReportLayout::item(int index) const
{
    if (m_groupLevels == 0) {
        if (index < m_recordCount)
            return {index, ReportItem::Kind::Record, 0};
        return {m_recordCount, ReportItem::Kind::Summary, 0};
    }
    const std::size_t headers = headersUpTo(index);
    // The headers counted include this one, hence the + 1: in the example of readRecord(), item 5
    // has 4 headers up to it and belongs to row 5 - 4 + 1 = 2.
    if (headers > 0 && m_headers[headers - 1].item == index)
        return {index - int(headers) + 1, ReportItem::Kind::GroupHeader, qint8(m_headers[headers - 1].level)};
    const int row = index - int(headers);
    if (row < m_rowsRead)
        return {row, ReportItem::Kind::Record, 0};
    return {m_recordCount, ReportItem::Kind::Summary, 0};
}

int ReportLayout::endItem(int page) const
{
    return page + 1 < pageCount() ? m_pageStarts[std::size_t(page) + 1] : itemCount();
}

int ReportLayout::continuedLevels(int page) const
{
    return page > 0 ? continuedLevelsBefore(item(firstItem(page))) : 0;
}

int ReportLayout::continuedLevelsBefore(const ReportItem& first) const
{
    switch (first.kind) {
    case ReportItem::Kind::Record:
        // A record at the top of a page lies inside a group of every level, while a header at
        // level 1 lies only inside level 0 and prints its own line.
        return m_groupLevels;
    case ReportItem::Kind::GroupHeader:
        return first.level;
    case ReportItem::Kind::Summary:
        return 0;
    }
    return 0;
}

double ReportLayout::itemHeight(const ReportItem& item) const
{
    switch (item.kind) {
    case ReportItem::Kind::Record:
        return m_geometry.rowHeight;
    case ReportItem::Kind::GroupHeader:
        return m_geometry.groupHeight;
    case ReportItem::Kind::Summary:
        return m_geometry.summaryHeight;
    }
    return m_geometry.rowHeight;
}

void ReportLayout::paginate()
{
    // Every header block is followed by its first record in the same read step, so the look-ahead
    // below never needs an item that is not there yet.
    const double available = m_geometry.bodyHeight();
    const int count = itemCount();
    // Resumes on the page left unfinished by the previous call; page starts already recorded do
    // not move.
    double y = m_pageFilled;
    for (int index = m_paginated; index < count; ++index) {
        const ReportItem current = item(index);
        double needed = itemHeight(current);
        // Only the first header of a run looks ahead. With 400 units left, two headers of 162 and
        // a row of 152 need 476, so the break falls before the first header although it would fit
        // alone.
        const bool blockStart = current.kind == ReportItem::Kind::GroupHeader &&
                                (index == 0 || item(index - 1).kind != ReportItem::Kind::GroupHeader);
        if (blockStart) {
            // Keep a header block together with its first record.
            int next = index + 1;
            while (next < count && item(next).kind == ReportItem::Kind::GroupHeader) {
                needed += m_geometry.groupHeight;
                ++next;
            }
            if (next < count)
                needed += itemHeight(item(next));
        }
        // While y is 0 the page is empty, and a break would only leave a blank page, so even an
        // oversized block is placed here.
        if (y > 0 && y + needed > available) {
            m_pageStarts.push_back(index);
            // Reserves room for the group headers repeated at the top of the new page.
            y = continuedLevelsBefore(current) * m_geometry.groupHeight;
        }
        y += itemHeight(current);
    }
    m_paginated = count;
    m_pageFilled = y;
}
