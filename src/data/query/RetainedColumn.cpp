#include "RetainedColumn.h"

RetainedColumn::RetainedColumn(int tableColumn, std::size_t expectedRows)
    : m_tableColumn(tableColumn), m_limit(expectedRows / 16 + 64)
{
    m_index.reserve(expectedRows);
}

void RetainedColumn::add(const Value& value)
{
    if (!m_keeping)
        return;
    quint32 index;
    if (const QString* text = std::get_if<QString>(&value)) {
        const auto found = m_lookup.constFind(*text);
        if (found != m_lookup.constEnd()) {
            index = *found;
        } else {
            index = quint32(m_distinct.size());
            m_lookup.insert(*text, index);
            m_distinct.push_back(value);
        }
    } else if (isNull(value)) {
        if (m_nullIndex < 0) {
            m_nullIndex = qsizetype(m_distinct.size());
            m_distinct.push_back(value);
        }
        index = quint32(m_nullIndex);
    } else {
        giveUp();
        return;
    }
    if (m_distinct.size() > m_limit) {
        giveUp();
        return;
    }
    m_index.push_back(index);
}

void RetainedColumn::reorder(const std::vector<quint32>& order)
{
    if (!m_keeping)
        return;
    std::vector<quint32> reordered;
    reordered.reserve(order.size());
    for (const quint32 from : order)
        reordered.push_back(m_index[from]);
    m_index = std::move(reordered);
}

void RetainedColumn::finish()
{
    m_lookup = {};
    m_index.shrink_to_fit();
}

void RetainedColumn::giveUp()
{
    m_keeping = false;
    m_index = {};
    m_distinct = {};
    m_lookup = {};
}
