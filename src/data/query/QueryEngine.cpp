#include "QueryEngine.h"

#include "DataError.h"
#include "HelperThread.h"
#include "JetFile.h"
#include "QueryCondition.h"
#include "QueryErrors.h"
#include "QuerySorter.h"
#include "ResultRows.h"
#include "ResultValues.h"
#include "Slices.h"
#include "SqlParser.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <malloc.h>
#include <numeric>

namespace {

/// Saved queries over saved queries deeper than this are taken for a cycle.
constexpr int MaxQueryDepth = 16;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The distinct table columns a query needs, each with its slot in the value rows.
class Slots
{
public:
    int slotOf(int tableColumn)
    {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i] == tableColumn)
                return int(i);
        }
        m_columns.push_back(tableColumn);
        return int(m_columns.size() - 1);
    }
    const std::vector<int>& columns() const { return m_columns; }

private:
    std::vector<int> m_columns;
};

} // namespace

QueryEngine::QueryEngine(std::unique_ptr<JetFile> file) : m_file(std::move(file)) {}

QueryEngine::~QueryEngine() = default;

FieldDef QueryEngine::fieldDefFor(const JetColumn& column)
{
    FieldDef def;
    def.name = column.name;
    def.jetType = column.type;
    switch (column.type) {
    case JetType::Text:
        def.type = FieldType::WideString;
        def.size = column.textChars > 0 ? column.textChars : column.size / 2;
        break;
    case JetType::Memo:
        def.type = FieldType::WideMemo;
        break;
    case JetType::Boolean:
        def.type = FieldType::Boolean;
        break;
    case JetType::DateTime:
        def.type = FieldType::DateTime;
        break;
    case JetType::Long:
        def.type = column.autoNumber ? FieldType::AutoInc : FieldType::Integer;
        break;
    case JetType::Integer:
        def.type = FieldType::Smallint;
        break;
    case JetType::Byte:
        def.type = FieldType::Word;
        break;
    case JetType::Single:
    case JetType::Double:
        def.type = FieldType::Float;
        break;
    case JetType::Currency:
        def.type = FieldType::BCD;
        def.size = 4;
        break;
    case JetType::Numeric:
        def.type = FieldType::FMTBcd;
        def.precision = column.precision;
        def.scale = column.scale;
        def.size = column.scale;
        break;
    case JetType::Guid:
        def.type = FieldType::Guid;
        def.size = 38;
        break;
    case JetType::Binary:
        def.type = FieldType::VarBytes;
        def.size = column.size;
        break;
    case JetType::Ole:
        def.type = FieldType::Blob;
        break;
    default:
        def.type = FieldType::Unknown;
        break;
    }
    return def;
}

std::shared_ptr<ResultSet> QueryEngine::execute(const QString& sql)
{
    const SqlSelect statement = SqlParser::parse(sql);
    Selection source = resolveSource(statement.source, 0);
    if (statement.isAggregate())
        return count(statement, std::move(source));
    Selection result = select(statement, std::move(source));
    return std::make_shared<ResultRows>(shared_from_this(), result.table, std::move(result.columns),
                                        std::move(result.fields), std::move(result.rows),
                                        std::move(result.retained));
}

JetTable* QueryEngine::sourceTable(const QString& name)
{
    return resolveSource(name, 0).table;
}

QueryEngine::Selection QueryEngine::resolveSource(const QString& name, int depth)
{
    if (JetTable* table = m_file->table(name)) {
        Selection source;
        source.table = table;
        source.name = name;
        const auto& columns = table->columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            source.columns.push_back(int(i));
            source.fields.push_back(fieldDefFor(columns[i]));
        }
        return source;
    }

    for (const JetObject& object : m_file->objects()) {
        if (object.kind != JetObject::Kind::Query || !sameName(object.name, name))
            continue;
        if (depth >= MaxQueryDepth)
            throw QueryErrors::unusableQuery(name, QStringLiteral("dotazy sa na seba odkazujú v kruhu."));
        const QString sql = m_file->querySql(object.name);
        if (sql.trimmed().isEmpty())
            throw QueryErrors::unusableQuery(name, QStringLiteral("jeho SQL sa nepodarilo prečítať."));
        SqlSelect statement;
        try {
            statement = SqlParser::parse(sql);
        } catch (const DataError& error) {
            throw QueryErrors::unusableQuery(name, error.message());
        }
        if (statement.isAggregate())
            throw QueryErrors::unusableQuery(name, QStringLiteral("je to súhrnný dotaz."));
        Selection inner = resolveSource(statement.source, depth + 1);
        Selection view = select(statement, std::move(inner));
        view.name = name;
        view.isQuery = true;
        return view;
    }
    throw QueryErrors::missingTable(name);
}

namespace {

/// Finds a column of a selection by the name a statement gives it.
int resolveColumn(const SqlColumnRef& ref, const SqlSelect& statement, const QString& sourceName,
                  bool isQuery, const std::vector<FieldDef>& fields)
{
    if (!ref.qualifier.isEmpty() && !sameName(ref.qualifier, statement.source) &&
        !(statement.sourceAlias.size() && sameName(ref.qualifier, statement.sourceAlias)))
        throw QueryErrors::missingColumn(ref.text(), sourceName, isQuery);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(fields[i].name, ref.name))
            return int(i);
    }
    throw QueryErrors::missingColumn(ref.name, sourceName, isQuery);
}

void checkStarQualifier(const SqlSelectItem& item, const SqlSelect& statement, const QString& sourceName,
                        bool isQuery)
{
    const QString& q = item.column.qualifier;
    if (!q.isEmpty() && !sameName(q, statement.source) &&
        !(statement.sourceAlias.size() && sameName(q, statement.sourceAlias)))
        throw QueryErrors::missingColumn(q + QStringLiteral(".*"), sourceName, isQuery);
}

} // namespace

namespace {

/// What a select collects of the rows it takes: their numbers, their sort keys and the values of
/// the columns it keeps. The parts of a scan fill one each at once: on lines of memory of its
/// own (as are its sort cells, distinct texts and kept columns), what a part changes with every
/// row shares no line with another part's.
struct alignas(64) Collection
{
    Collection(const std::vector<QuerySorter::Key>& keys, const std::vector<int>& retainedColumns,
               const std::vector<int>& keptSlots, const QueryCondition* rowCondition, std::size_t expected,
               std::size_t rowsInAll)
        : sorter(keys), sorting(!keys.empty()), retainedSlots(keptSlots), condition(rowCondition)
    {
        if (expected > 0) {
            rows.reserve(expected);
            sorter.reserve(expected);
        }
        for (const int column : retainedColumns)
            retained.emplace_back(column, expected, rowsInAll);
    }

    void add(quint32 row, std::span<const Value> values)
    {
        if (condition && !condition->matches(values))
            return;
        rows.push_back(row);
        if (sorting)
            sorter.add(values);
        for (std::size_t k = 0; k < retained.size(); ++k)
            retained[k].add(values[std::size_t(retainedSlots[k])]);
    }

    /// Takes the rows other collections took, of rows after this one's and in their order: the
    /// row numbers, each sort key and each kept column at once.
    void append(const std::vector<std::unique_ptr<Collection>>& others)
    {
        std::vector<QuerySorter*> sorters;
        for (const std::unique_ptr<Collection>& other : others)
            sorters.push_back(&other->sorter);
        std::vector<std::function<void()>> tasks;
        if (sorting)
            tasks = sorter.appendTasks(sorters);
        tasks.emplace_back([&] {
            for (const std::unique_ptr<Collection>& other : others) {
                rows.insert(rows.end(), other->rows.begin(), other->rows.end());
                other->rows = {};
            }
        });
        for (std::size_t k = 0; k < retained.size(); ++k) {
            tasks.emplace_back([&, k] {
                for (const std::unique_ptr<Collection>& other : others)
                    retained[k].append(std::move(other->retained[k]));
            });
        }
        Slices::runAll(tasks);
    }

    std::vector<quint32> rows;
    QuerySorter sorter;
    bool sorting;
    std::vector<RetainedColumn> retained;
    const std::vector<int>& retainedSlots;
    const QueryCondition* condition;
    std::unique_ptr<QueryCondition> ownCondition; ///< a condition of its own, for another thread
};

/// Tables from this many rows are scanned in parts at once, in this many at most.
constexpr std::size_t PartedScanRows = std::size_t(1) << 16;
constexpr int MostScanParts = 6;
std::size_t partedScanRows = PartedScanRows;
/// From this many rows, what the parts held is handed back to the system once they are joined.
constexpr std::size_t TrimmedScanRows = std::size_t(1) << 18;

/// Thrown in a part's scan to end it when a part before it has failed.
struct ScanStopped
{
};

/// Scans a large counted table in parts at once, one per processor up to MostScanParts: the
/// first on this thread into `all`, each other on a helper thread into a collection of its
/// own (makePart(parts)), which then join `all` in storage order. False, nothing scanned, where
/// the table cannot be read so.
template <typename MakePart>
bool scanInParts(JetTable* table, bool rowsListed, const std::vector<int>& columns, Collection& all,
                 MakePart makePart)
{
    if (rowsListed || columns.empty() || table->rowCountHint() < partedScanRows)
        return false;
    std::vector<std::unique_ptr<JetTablePart>> parts = table->readInParts(MostScanParts);
    if (parts.size() < 2)
        return false;
    const std::size_t rows = table->rowCountHint();
    const std::size_t count = parts.size();
    const auto start = [&](std::size_t part) { return rows * part / count; };
    struct Other
    {
        std::unique_ptr<Collection> collection;
        std::exception_ptr failed;
        HelperThread thread;
    };
    std::vector<Other> others(count - 1);
    for (Other& other : others)
        other.collection = makePart(count);
    std::atomic<bool> stop = false;
    const auto joinAll = [&] {
        for (Other& other : others) {
            if (other.thread.joinable())
                other.thread.join();
        }
    };
    for (std::size_t part = 1; part < count; ++part) {
        Other& other = others[part - 1];
        try {
            other.thread = HelperThread([&, part] {
                try {
                    parts[part]->scan(start(part), start(part + 1), columns,
                                      [&](std::size_t row, std::span<const Value> values) {
                                          if (stop.load(std::memory_order_relaxed))
                                              throw ScanStopped();
                                          other.collection->add(quint32(row), values);
                                      });
                } catch (const ScanStopped&) {
                } catch (...) {
                    other.failed = std::current_exception();
                }
            });
        } catch (...) {
            // No thread to be had, or no memory for one: one scan after all.
            stop.store(true, std::memory_order_relaxed);
            joinAll();
            return false;
        }
    }
    try {
        parts[0]->scan(start(0), start(1), columns, [&](std::size_t row, std::span<const Value> values) {
            all.add(quint32(row), values);
        });
    } catch (...) {
        // The first failure in storage order is this one.
        stop.store(true, std::memory_order_relaxed);
        joinAll();
        throw;
    }
    joinAll();
    // What the parts' threads held, once free, is not all handed back to the system by itself
    // (the threads' own heaps): the joining of the rows, and the sort's memory at its peak after
    // it, would have it on top. For a smaller table that is a few megabytes, and handing them back
    // would cost more: the sort's buffers, and the first page's window after it, would have the
    // system hand out fresh pages again.
    const auto handBack = [&] {
        if (rows >= TrimmedScanRows)
            malloc_trim(0);
    };
    // The parts' readers (their pages among them) go before their rows are joined.
    parts.clear();
    handBack();
    for (Other& other : others) {
        if (other.failed)
            std::rethrow_exception(other.failed);
    }
    std::vector<std::unique_ptr<Collection>> collections;
    for (Other& other : others)
        collections.push_back(std::move(other.collection));
    all.append(collections);
    collections.clear();
    handBack();
    return true;
}

} // namespace

void QueryEngine::setPartedScanRows(std::size_t rows)
{
    partedScanRows = rows > 0 ? rows : PartedScanRows;
}

QueryEngine::Selection QueryEngine::select(const SqlSelect& statement, Selection source)
{
    auto resolve = [&](const SqlColumnRef& ref) {
        return resolveColumn(ref, statement, source.name, source.isQuery, source.fields);
    };

    Selection result;
    result.table = source.table;
    result.name = source.name;
    result.isQuery = source.isQuery;
    for (const SqlSelectItem& item : statement.items) {
        if (item.kind == SqlSelectItem::Kind::AllColumns) {
            checkStarQualifier(item, statement, source.name, source.isQuery);
            result.columns.insert(result.columns.end(), source.columns.begin(), source.columns.end());
            result.fields.insert(result.fields.end(), source.fields.begin(), source.fields.end());
            continue;
        }
        const int i = resolve(item.column);
        result.columns.push_back(source.columns[std::size_t(i)]);
        FieldDef def = source.fields[std::size_t(i)];
        if (!item.alias.isEmpty())
            def.name = item.alias;
        result.fields.push_back(std::move(def));
    }

    Slots needed;
    const auto bind = [&](const SqlColumnRef& ref) {
        const int i = resolve(ref);
        return QueryCondition::Binding{needed.slotOf(source.columns[std::size_t(i)]),
                                       source.fields[std::size_t(i)].jetType};
    };
    std::unique_ptr<QueryCondition> condition;
    if (statement.where)
        condition = std::make_unique<QueryCondition>(*statement.where, bind);
    std::vector<QuerySorter::Key> keys;
    for (const SqlOrderItem& item : statement.orderBy) {
        const int i = resolve(item.column);
        keys.push_back({needed.slotOf(source.columns[std::size_t(i)]), item.descending});
    }

    if (!condition && keys.empty()) {
        result.rows = std::move(source.rows);
        result.retained = std::move(source.retained);
        return result;
    }

    // The text keys of a sort are read again row by row in the sorted order (a report's groups):
    // kept from this scan, they need no second visit to each row's page.
    std::vector<int> retainedColumns;
    std::vector<int> retainedSlots;
    std::size_t expected = 0;
    if (!keys.empty()) {
        expected = source.rows ? source.rows->size() : source.table->rowCountHint();
        for (const SqlOrderItem& item : statement.orderBy) {
            const int i = resolve(item.column);
            const int tableColumn = source.columns[std::size_t(i)];
            const bool shown =
                std::find(result.columns.begin(), result.columns.end(), tableColumn) != result.columns.end();
            const bool kept = std::find(retainedColumns.begin(), retainedColumns.end(), tableColumn) !=
                              retainedColumns.end();
            if (shown && !kept && source.fields[std::size_t(i)].jetType == JetType::Text) {
                retainedColumns.push_back(tableColumn);
                retainedSlots.push_back(needed.slotOf(tableColumn));
            }
        }
    }
    // Without a condition every row is taken: room for them all.
    const std::size_t taken = condition ? 0 : expected;
    Collection all(keys, retainedColumns, retainedSlots, condition.get(), taken, taken);
    if (!scanInParts(source.table, source.rows.has_value(), needed.columns(), all, [&](std::size_t parts) {
            auto part = std::make_unique<Collection>(keys, retainedColumns, retainedSlots, nullptr,
                                                     taken / parts + 1, taken);
            if (statement.where)
                part->ownCondition = std::make_unique<QueryCondition>(*statement.where, bind);
            part->condition = part->ownCondition.get();
            return part;
        })) {
        forEachRow(source, needed.columns(),
                   [&](quint32 row, std::span<const Value> values) { all.add(row, values); });
    }
    std::vector<quint32>& rows = all.rows;
    QuerySorter& sorter = all.sorter;
    std::vector<RetainedColumn>& retained = all.retained;
    std::erase_if(retained, [](const RetainedColumn& r) { return !r.keeping(); });
    if (!keys.empty()) {
        // The rows and their kept texts are put in the sorted order at once.
        const Slices::Buffer<quint32> order = sorter.order();
        std::vector<std::function<void()>> tasks;
        tasks.emplace_back([&] { rows = Slices::reordered(rows, order); });
        for (RetainedColumn& column : retained)
            tasks.emplace_back([&] { column.reorder(order); });
        Slices::runAll(tasks);
    }
    for (RetainedColumn& column : retained)
        column.finish();
    rows.shrink_to_fit();
    result.rows = std::move(rows);
    result.retained = std::move(retained);
    return result;
}

namespace {

/// One count query's items, condition and counts while its rows are read.
struct CountPlan
{
    std::vector<FieldDef> fields;
    std::vector<int> countSlots; ///< per item: the slot of the counted column, -1 for rows
    bool everyCountIsRows = true;
    std::unique_ptr<QueryCondition> condition;
    std::vector<qint64> counts;

    /// Without a condition, counting rows needs no row read.
    bool readsRows() const { return condition || !everyCountIsRows; }

    void add(std::span<const Value> values)
    {
        if (condition && !condition->matches(values))
            return;
        for (std::size_t k = 0; k < countSlots.size(); ++k) {
            if (countSlots[k] < 0 || !isNull(values[std::size_t(countSlots[k])]))
                ++counts[k];
        }
    }

    std::shared_ptr<ResultSet> result()
    {
        std::vector<Value> row;
        for (qint64 c : counts)
            row.emplace_back(c);
        std::vector<std::vector<Value>> rows;
        rows.push_back(std::move(row));
        return std::make_shared<ResultValues>(std::move(fields), std::move(rows));
    }
};

/// Checks a count query over `source` and binds its columns to slots of `needed`.
CountPlan planCount(const SqlSelect& statement, const QString& sourceName, bool isQuery, JetTable* table,
                    const std::vector<int>& sourceColumns, const std::vector<FieldDef>& sourceFields,
                    Slots& needed)
{
    auto resolve = [&](const SqlColumnRef& ref) {
        return resolveColumn(ref, statement, sourceName, isQuery, sourceFields);
    };

    // A plain column beside a count would need GROUP BY.
    for (const SqlSelectItem& item : statement.items) {
        if (item.kind == SqlSelectItem::Kind::AllColumns)
            throw QueryErrors::notAggregated(item.column.qualifier.isEmpty()
                                                 ? QStringLiteral("*")
                                                 : item.column.qualifier + QStringLiteral(".*"));
        if (item.kind == SqlSelectItem::Kind::Column) {
            resolve(item.column);
            throw QueryErrors::notAggregated(item.column.text());
        }
    }
    if (!statement.orderBy.empty()) {
        resolve(statement.orderBy.front().column);
        throw QueryErrors::notAggregated(statement.orderBy.front().column.text());
    }

    CountPlan plan;
    int unnamed = 0;
    for (const SqlSelectItem& item : statement.items) {
        FieldDef def;
        def.name = item.alias.isEmpty() ? QStringLiteral("Expr%1").arg(1000 + unnamed++) : item.alias;
        def.type = FieldType::Integer;
        plan.fields.push_back(std::move(def));
        if (item.kind == SqlSelectItem::Kind::CountRows) {
            plan.countSlots.push_back(-1);
            continue;
        }
        const int i = resolve(item.column);
        const JetColumn& column = table->columns()[std::size_t(sourceColumns[std::size_t(i)])];
        // Jet never stores NULL in an AutoNumber or a Yes/No column: counting them is counting rows.
        if (column.autoNumber || column.type == JetType::Boolean) {
            plan.countSlots.push_back(-1);
            continue;
        }
        plan.countSlots.push_back(needed.slotOf(sourceColumns[std::size_t(i)]));
        plan.everyCountIsRows = false;
    }

    if (statement.where) {
        plan.condition = std::make_unique<QueryCondition>(*statement.where, [&](const SqlColumnRef& ref) {
            const int i = resolve(ref);
            return QueryCondition::Binding{needed.slotOf(sourceColumns[std::size_t(i)]),
                                           sourceFields[std::size_t(i)].jetType};
        });
    }
    plan.counts.assign(plan.countSlots.size(), 0);
    return plan;
}

} // namespace

std::shared_ptr<ResultSet> QueryEngine::count(const SqlSelect& statement, Selection source)
{
    Slots needed;
    CountPlan plan = planCount(statement, source.name, source.isQuery, source.table, source.columns,
                               source.fields, needed);
    if (!plan.readsRows()) {
        const qint64 rows = qint64(source.rows ? source.rows->size() : source.table->rowCount());
        std::fill(plan.counts.begin(), plan.counts.end(), rows);
    } else {
        forEachRow(source, needed.columns(),
                   [&](quint32, std::span<const Value> values) { plan.add(values); });
    }
    return plan.result();
}

std::vector<std::shared_ptr<ResultSet>> QueryEngine::executeCounts(std::span<const QString> sqls)
{
    std::vector<SqlSelect> statements;
    std::vector<Selection> sources;
    bool together = true;
    for (const QString& sql : sqls) {
        statements.push_back(SqlParser::parse(sql));
        sources.push_back(resolveSource(statements.back().source, 0));
        together = together && statements.back().isAggregate() && !sources.back().rows &&
                   sources.back().table == sources.front().table;
    }
    std::vector<std::shared_ptr<ResultSet>> results;
    if (!together) {
        for (const QString& sql : sqls)
            results.push_back(execute(sql));
        return results;
    }
    Slots needed;
    std::vector<CountPlan> plans;
    bool readsRows = false;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const Selection& source = sources[i];
        plans.push_back(planCount(statements[i], source.name, source.isQuery, source.table, source.columns,
                                  source.fields, needed));
        readsRows = readsRows || plans.back().readsRows();
    }
    if (readsRows) {
        forEachRow(sources.front(), needed.columns(), [&](quint32, std::span<const Value> values) {
            for (CountPlan& plan : plans) {
                if (plan.readsRows())
                    plan.add(values);
            }
        });
    }
    for (CountPlan& plan : plans) {
        if (!plan.readsRows())
            std::fill(plan.counts.begin(), plan.counts.end(), qint64(sources.front().table->rowCount()));
        results.push_back(plan.result());
    }
    return results;
}

void QueryEngine::forEachRow(const Selection& source, const std::vector<int>& tableColumns,
                             const RowVisitor& visit)
{
    if (source.rows) {
        std::vector<Value> values(tableColumns.size());
        for (quint32 row : *source.rows) {
            for (std::size_t i = 0; i < tableColumns.size(); ++i)
                values[i] = source.table->value(row, tableColumns[i]);
            visit(row, values);
        }
        return;
    }
    if (tableColumns.empty()) {
        const std::size_t rows = source.table->rowCount();
        for (std::size_t row = 0; row < rows; ++row)
            visit(quint32(row), {});
        return;
    }
    source.table->scan(tableColumns,
                       [&](std::size_t row, std::span<const Value> values) { visit(quint32(row), values); });
}
