#pragma once

#include "ResultSet.h"
#include "RetainedColumn.h"

#include <QtGlobal>
#include <memory>
#include <optional>

class JetTable;

/// Rows of one stored table, read from the file on demand: the table's row numbers in result
/// order (or all rows in storage order) and, per field, the table column it shows. No value is
/// copied when the result is made.
class ResultRows : public ResultSet
{
public:
    /// `owner` keeps the file of `table` open for as long as the result lives. Without `rows`
    /// the result is every row of the table in storage order.
    ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
               std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows,
               std::vector<RetainedColumn> retained = {});
    ~ResultRows() override;
    ResultRows(const ResultRows&) = delete;
    ResultRows& operator=(const ResultRows&) = delete;

    int rowCount() const override { return m_rowCount; }
    Value value(int row, int field) override;

    /// The table row shown as result row `row`.
    std::size_t tableRow(int row) const { return m_rows ? (*m_rows)[std::size_t(row)] : std::size_t(row); }

private:
    std::shared_ptr<const void> m_owner;
    JetTable* m_table;
    std::vector<int> m_columns;
    std::optional<std::vector<quint32>> m_rows;
    std::vector<RetainedColumn> m_retained;
    std::vector<const RetainedColumn*> m_retainedByField; ///< per field, null when read from the file
    int m_rowCount = 0;
    bool m_outOfOrder = false;
    /// The values of the last row asked for, decoded as they are asked for: views paint one row
    /// field by field, and data-bound edits read the current record again on every change.
    /// A field's cached value belongs to the row when its stamp is the row's generation, so moving
    /// to another row drops the cache without touching it.
    int m_cachedRow = -1;
    quint32 m_generation = 0;
    std::vector<Value> m_cache;
    std::vector<quint32> m_cacheStamp;
};
