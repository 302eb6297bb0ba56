#include "ResultRows.h"

#include "DataError.h"
#include "JetFile.h"

#include <algorithm>
#include <limits>

ResultRows::ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
                       std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows,
                       std::vector<RetainedColumn> retained)
    : ResultSet(std::move(fields)), m_owner(std::move(owner)), m_table(table), m_columns(std::move(columns)),
      m_rows(std::move(rows)), m_retained(std::move(retained)), m_retainedByField(m_columns.size(), nullptr),
      m_cache(m_columns.size()), m_cacheStamp(m_columns.size(), 0)
{
    const std::size_t count = m_rows ? m_rows->size() : m_table->rowCount();
    if (count > std::size_t(std::numeric_limits<int>::max()))
        throw DataError(QStringLiteral("Tabuľka „%1“ má priveľa riadkov.").arg(m_table->name()));
    m_rowCount = int(count);
    for (std::size_t f = 0; f < m_columns.size(); ++f) {
        for (const RetainedColumn& column : m_retained) {
            if (column.tableColumn() == m_columns[f])
                m_retainedByField[f] = &column;
        }
    }
    // Rows in an order of their own come back to the same pages of the table again and again.
    m_outOfOrder = m_rows && !std::is_sorted(m_rows->begin(), m_rows->end());
    if (m_outOfOrder)
        m_table->beginOutOfOrderReads();
}

ResultRows::~ResultRows()
{
    if (m_outOfOrder)
        m_table->endOutOfOrderReads();
}

Value ResultRows::value(int row, int field)
{
    if (const RetainedColumn* kept = m_retainedByField[std::size_t(field)])
        return kept->value(std::size_t(row));
    if (row != m_cachedRow) {
        if (++m_generation == 0) {
            std::fill(m_cacheStamp.begin(), m_cacheStamp.end(), 0);
            m_generation = 1;
        }
        m_cachedRow = row;
    }
    const std::size_t f = std::size_t(field);
    if (m_cacheStamp[f] != m_generation) {
        m_cache[f] = m_table->value(tableRow(row), m_columns[f]);
        m_cacheStamp[f] = m_generation;
    }
    return m_cache[f];
}
