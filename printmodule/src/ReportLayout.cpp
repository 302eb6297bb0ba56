#include "ReportLayout.h"

#include "Tp07.h"

ReportLayout::ReportLayout(const Tp07DataSet& data, const std::vector<int>& groupFields,
                           const ReportGeometry& geometry)
    : m_geometry(geometry), m_recordCount(std::max(0, data.recordCount())),
      m_groupLevels(int(groupFields.size()))
{
    if (m_groupLevels > 0) {
        m_items.reserve(std::size_t(m_recordCount) + std::size_t(m_recordCount / 8) + 8);
        std::vector<QString> previous(groupFields.size());
        for (int row = 0; row < m_recordCount; ++row) {
            int changed = row == 0 ? 0 : m_groupLevels;
            for (int level = 0; level < m_groupLevels; ++level) {
                QString key = data.text(row, groupFields[std::size_t(level)]);
                if (changed == m_groupLevels && key != previous[std::size_t(level)])
                    changed = level;
                previous[std::size_t(level)] = std::move(key);
            }
            for (int level = changed; level < m_groupLevels; ++level)
                m_items.push_back({row, ReportItem::Kind::GroupHeader, qint8(level)});
            m_items.push_back({row, ReportItem::Kind::Record, 0});
        }
        m_items.push_back({m_recordCount, ReportItem::Kind::Summary, 0});
    }
    paginate();
}

ReportItem ReportLayout::item(int index) const
{
    if (!m_items.empty())
        return m_items[std::size_t(index)];
    if (index < m_recordCount)
        return {index, ReportItem::Kind::Record, 0};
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
    const double available = m_geometry.bodyHeight();
    const int count = itemCount();
    m_pageStarts.assign(1, 0);
    double y = 0;
    for (int index = 0; index < count; ++index) {
        const ReportItem current = item(index);
        double needed = itemHeight(current);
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
        if (y > 0 && y + needed > available) {
            m_pageStarts.push_back(index);
            y = continuedLevelsBefore(current) * m_geometry.groupHeight;
        }
        y += itemHeight(current);
    }
}
