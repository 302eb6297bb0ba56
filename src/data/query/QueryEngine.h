#pragma once

#include "FieldType.h"
#include "RetainedColumn.h"
#include "SqlStatement.h"
#include "Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class JetFile;
class JetTable;
struct JetColumn;
class ResultSet;

/// Runs the Jet SQL subset of SqlParser over the tables of one open file, lazily: a row result
/// is a list of the table's row numbers (or all of them), and only the columns a condition,
/// an ordering or a count needs are decoded. Saved select queries work as sources when their own
/// SQL is in the subset.
///
/// Results keep the engine (and so the file) alive for as long as they are used.
class QueryEngine : public std::enable_shared_from_this<QueryEngine>
{
public:
    explicit QueryEngine(std::unique_ptr<JetFile> file);
    ~QueryEngine();

    JetFile& file() { return *m_file; }

    /// Throws DataError: syntax, a missing table or column, incompatible types, a damaged file.
    std::shared_ptr<ResultSet> execute(const QString& sql);
    /// Runs count queries (SELECT Count(…) … [WHERE …]) as execute() would, one result each, but
    /// reads the rows once for all of them when they count the same stored table. Throws
    /// DataError as execute() does, for the first query that fails.
    std::vector<std::shared_ptr<ResultSet>> executeCounts(std::span<const QString> sqls);
    /// The stored table a FROM source of that name reads: the table itself, or the table a saved
    /// select query resolves to. Throws DataError as execute() does.
    JetTable* sourceTable(const QString& name);

    /// The data set field of a stored column: its type code and size as ADO's Jet provider
    /// reports them.
    static FieldDef fieldDefFor(const JetColumn& column);

    /// For tests: the rows from which a counted table is scanned in two halves at once (0: the
    /// usual number).
    static void setPartedScanRows(std::size_t rows);

private:
    /// Rows and columns of a FROM source, or of a select over one: a table, or a saved query
    /// resolved down to its table.
    struct Selection
    {
        JetTable* table = nullptr;
        QString name; ///< as the SQL text named the source
        bool isQuery = false;
        std::vector<int> columns; ///< table column of each output column
        std::vector<FieldDef> fields;
        std::optional<std::vector<quint32>> rows; ///< empty: every table row in storage order
        std::vector<RetainedColumn> retained;     ///< values of some columns, by row of `rows`
    };

    Selection resolveSource(const QString& name, int depth);
    Selection select(const SqlSelect& statement, Selection source);
    std::shared_ptr<ResultSet> count(const SqlSelect& statement, Selection source);

    using RowVisitor = std::function<void(quint32 row, std::span<const Value> values)>;
    /// Visits the rows of `source` in its order with the values of the given table columns.
    void forEachRow(const Selection& source, const std::vector<int>& tableColumns, const RowVisitor& visit);

    std::unique_ptr<JetFile> m_file;
};
