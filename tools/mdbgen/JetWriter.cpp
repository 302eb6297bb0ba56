/*
 * Builds the database file page by page. Rows go to a TableWriter as they arrive, while queries
 * are only parsed and collected until the end. finish() then writes in order of dependence: the
 * system tables, the catalog that lists each table's first definition page, the usage maps and
 * table definitions, and last the free-page map and the header. All steps share one PageFile,
 * whose first five pages are reserved at the start because their places are fixed.
 */
#include "JetWriter.h"

#include "DataPage.h"
#include "DatabaseHeader.h"
#include "LittleEndian.h"
#include "MdbgenError.h"
#include "NameRules.h"
#include "PageFile.h"
#include "QueryDefinition.h"
#include "SystemTables.h"
#include "TableWriter.h"
#include "UsageMap.h"

#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Query
{
    QString name;
    QueryDefinition definition;
};

/// Queries have catalog ids of their own, outside the range of page numbers tables use.
std::int32_t queryId(std::size_t index)
{
    // The first query (index 0) gets 0x80000001, which is -2147483647 as a signed id. The catalog
    // and the MSysQueries rows both use this function with the same index, which ties a query's
    // rows to its entry.
    return static_cast<std::int32_t>(0x80000000u + index + 1);
}

/// The MSysQueries rows of all queries.
std::vector<std::vector<Cell>> queryRows(const std::vector<Query>& queries)
{
    std::vector<std::vector<Cell>> rows;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        for (const QueryDefinition::Row& r : queries[q].definition.rows()) {
            std::vector<Cell> row(8);
            row[0] = std::int64_t{queryId(q)};
            row[1] = std::int64_t{r.attribute};
            // Four bytes, high byte first, of which the first two stay zero: order 258 (0x0102)
            // becomes 00 00 01 02, so comparing the bytes sorts by number.
            QByteArray order(4, '\0');
            order[2] = static_cast<char>(r.order >> 8);
            order[3] = static_cast<char>(r.order);
            row[2] = order;
            if (!r.name1.isEmpty())
                row[3] = r.name1;
            if (!r.name2.isEmpty())
                row[4] = r.name2;
            if (!r.expression.isEmpty())
                row[5] = r.expression;
            if (r.flag)
                row[6] = std::int64_t{*r.flag};
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

/// Places usage-map rows on pages of their own (owner 0), starting with page 3.
class MapPages
{
public:
    explicit MapPages(PageFile& file) : file_(file), page_(3, 0) {}

    // Returns the pointer a table definition stores for the row. When a row no longer fits, the
    // filled page is written and a newly allocated one takes over; pointers already handed out
    // keep their page number and stay valid.
    std::uint32_t add(const std::vector<std::uint8_t>& row)
    {
        if (!page_.fits(static_cast<int>(row.size()))) {
            file_.write(page_.number(), page_.bytes());
            page_ = DataPage(file_.allocate(), 0);
        }
        return le::rowPointer(page_.number(), page_.addRow(row));
    }

    // The last page exists only in memory until this call; without it, pointers into that page
    // would lead to nothing written.
    void finish() { file_.write(page_.number(), page_.bytes()); }

private:
    PageFile& file_;
    DataPage page_;
};

} // namespace

struct JetWriter::Impl
{
    explicit Impl(const QString& path, const Options& options) : file(path), options(options)
    {
        // Header, free-page map, MSysObjects' definition, the first usage-map page and the
        // first catalog page: the same pages in every file.
        for (int i = 0; i < 5; ++i)
            file.allocate();
        // Reserved up front so that no user table or query can take a system table's name.
        for (const QString& name :
             {systemtables::Objects, systemtables::Aces, systemtables::Queries, systemtables::Relationships})
            names.insert(namerules::key(name));
    }

    // Tables and queries share one set of names, compared by namerules::key. The name is inserted
    // after both checks, so a rejected one leaves the set unchanged.
    void claimName(const QString& name, const QString& what)
    {
        if (const QString problem = namerules::problem(name); !problem.isEmpty())
            throw MdbgenError(u"%1 \"%2\": %3"_s.arg(what, name, problem));
        if (names.contains(namerules::key(name)))
            throw MdbgenError(u"%1 \"%2\": a table or query of that name already exists"_s.arg(what, name));
        names.insert(namerules::key(name));
    }

    std::unique_ptr<TableWriter> writeSystemTable(const TableLayout& spec,
                                                  const std::vector<std::vector<Cell>>& rows)
    {
        // The writer outlives this function because the catalog needs its page numbers and
        // writeDefinitions() still has to write its definition.
        auto writer = std::make_unique<TableWriter>(file, std::make_shared<TableDefinition>(spec, true));
        for (const auto& row : rows)
            writer->addRow(row);
        writer->finish();
        return writer;
    }

    /// The catalog: containers, system tables, user tables, queries. MSysObjects goes where every
    /// reader looks for it: its definition on page 2, its rows from page 4.
    std::unique_ptr<TableWriter> writeCatalog(const std::vector<std::unique_ptr<TableWriter>>& system)
    {
        using namespace systemtables;
        // A table's catalog id is the number of its first definition page, so the writers of all
        // system and user tables must exist before this runs. The catalog lists itself too, by its
        // fixed page.
        std::vector<CatalogEntry> entries = containerEntries();
        entries.push_back({static_cast<std::int32_t>(ObjectsDefinitionPage), TablesContainer, Objects,
                           TableType, SystemFlag});
        for (const auto& t : system) {
            entries.push_back({static_cast<std::int32_t>(t->definitionPages().front()), TablesContainer,
                               t->definition().name(), TableType, SystemFlag});
        }
        for (const auto& t : tables) {
            entries.push_back({static_cast<std::int32_t>(t->definitionPages().front()), TablesContainer,
                               t->definition().name(), TableType, 0});
        }
        for (std::size_t q = 0; q < queries.size(); ++q)
            entries.push_back({queryId(q), TablesContainer, queries[q].name, QueryType, 0});

        auto catalog =
            std::make_unique<TableWriter>(file, std::make_shared<TableDefinition>(objectsTable(), true),
                                          ObjectsDefinitionPage, ObjectsFirstDataPage);
        for (const CatalogEntry& entry : entries)
            catalog->addRow(catalogRow(entry, options.created));
        catalog->finish();
        catalog->setStoredRowCount(options.catalogStoredRowCount);
        return catalog;
    }

    /// The usage maps of every table and its long-value columns, then the table definitions
    /// that point to them.
    void writeDefinitions(const std::vector<const TableWriter*>& all)
    {
        MapPages maps(file);
        for (const TableWriter* t : all) {
            TableMaps pointers;
            pointers.ownedPages = maps.add(usagemap::listing(t->dataPages(), file));
            pointers.freePages = maps.add(usagemap::empty());
            for (const LongValueStore& store : t->longValueStores()) {
                // Added in a statement of its own: C++ leaves the evaluation order of function
                // arguments open, and the order of the map rows must not depend on the compiler.
                const std::uint32_t owned = maps.add(usagemap::listing(store.pages(), file));
                pointers.longValueColumns.emplace_back(owned, maps.add(usagemap::empty()));
            }
            // Row count and last AutoNumber are final only once a table's rows are in, so the
            // definitions are written this late.
            const auto pages = t->definition().pages(t->definitionPages(), t->storedRowCount(),
                                                     t->lastAutoNumber(), pointers);
            for (std::size_t i = 0; i < pages.size(); ++i)
                file.write(t->definitionPages()[i], pages[i]);
        }
        maps.finish();
    }

    // Declared before the table writers, so it is constructed before them and destroyed after
    // them.
    PageFile file;
    Options options;
    QSet<QString> names;
    std::vector<std::unique_ptr<TableWriter>> tables;
    std::unique_ptr<TableWriter> current;
    std::vector<Query> queries;
    bool finished = false;

    void checkOpen() const
    {
        if (finished)
            throw MdbgenError(u"the database is already finished"_s);
    }
};

JetWriter::JetWriter(const QString& path) : JetWriter(path, Options{}) {}

JetWriter::JetWriter(const QString& path, const Options& options) : d(std::make_unique<Impl>(path, options))
{}

JetWriter::~JetWriter() = default;

void JetWriter::beginTable(const TableLayout& spec)
{
    d->checkOpen();
    if (d->current)
        endTable();
    // Built before the name is claimed, so a layout that is rejected here does not use up the
    // name.
    auto definition = std::make_shared<TableDefinition>(spec, false);
    d->claimName(spec.name, u"table"_s);
    d->current = std::make_unique<TableWriter>(d->file, std::move(definition));
    d->current->setStoredRowCount(spec.storedRowCount);
}

void JetWriter::addRow(std::span<const Cell> values)
{
    if (!d->current)
        throw MdbgenError(u"a row was given outside any table"_s);
    d->current->addRow(values);
}

void JetWriter::endTable()
{
    // Doing nothing without an open table lets beginTable() and finish() call this freely.
    if (!d->current)
        return;
    d->current->finish();
    d->tables.push_back(std::move(d->current));
}

void JetWriter::addQuery(const QString& name, const QString& sql)
{
    d->checkOpen();
    // Declared outside the try block so that it outlives it; the block only adds the query's name
    // to the message. SQL that fails to parse claims no name.
    std::optional<QueryDefinition> definition;
    try {
        definition.emplace(sql);
    } catch (const MdbgenError& e) {
        throw MdbgenError(u"query \"%1\": %2"_s.arg(name, e.message()));
    }
    d->claimName(name, u"query"_s);
    d->queries.push_back({name, std::move(*definition)});
}

void JetWriter::finish()
{
    d->checkOpen();
    // Set before any work, so a finish() that throws cannot be run again on a half-written file.
    d->finished = true;
    endTable();

    std::vector<std::unique_ptr<TableWriter>> system;
    system.push_back(d->writeSystemTable(systemtables::acesTable(), {}));
    system.push_back(d->writeSystemTable(systemtables::queriesTable(), queryRows(d->queries)));
    system.push_back(d->writeSystemTable(systemtables::relationshipsTable(), {}));
    const std::unique_ptr<TableWriter> catalog = d->writeCatalog(system);

    std::vector<const TableWriter*> all{catalog.get()};
    for (const auto& t : system)
        all.push_back(t.get());
    for (const auto& t : d->tables)
        all.push_back(t.get());
    d->writeDefinitions(all);

    // Built after writeDefinitions(), which can still allocate pages for usage maps; an earlier
    // free-page map would miss them.
    DataPage freeMap(1, 1);
    freeMap.addRow(usagemap::globalFreeMap(d->file));
    freeMap.addRow(usagemap::empty());
    d->file.write(1, freeMap.bytes());
    d->file.write(0, databaseheader::build(d->options.created));
    d->file.commit();
}
