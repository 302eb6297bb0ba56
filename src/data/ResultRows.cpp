/*
 * Serves a result's values straight from a table, decoding a field when it is first asked for and
 * keeping the fields of one row.
 */
#include "ResultRows.h"

#include "DataError.h"
#include "JetFile.h"

#include <limits>

ResultRows::ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
                       std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows)
    : ResultSet(std::move(fields)), m_owner(std::move(owner)), m_table(table), m_columns(std::move(columns)),
      m_rows(std::move(rows)), m_cache(m_columns.size())
{
    const std::size_t count = m_rows ? m_rows->size() : m_table->rowCount();
    if (count > std::size_t(std::numeric_limits<int>::max()))
        throw DataError(QStringLiteral("Tabuľka „%1“ má priveľa riadkov.").arg(m_table->name()));
    m_rowCount = int(count);
}

Value ResultRows::value(int row, int field)
{
    // Moving to another row drops the kept fields, so reading one field down many rows and then
    // the next decodes nothing from the cache.
    if (row != m_cachedRow) {
        for (auto& v : m_cache)
            v.reset();
        m_cachedRow = row;
    }
    auto& cached = m_cache[std::size_t(field)];
    // A read that throws leaves the slot empty, so the next call tries again.
    if (!cached)
        cached = m_table->value(tableRow(row), m_columns[std::size_t(field)]);
    return *cached;
}
