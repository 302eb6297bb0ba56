/*
 * Opens a database file in its constructor: header, text decoder, page census and then the
 * catalog, from which the list of tables and queries is made. After that, names are looked up in
 * the catalog without regard to letter case. Table readers are made on first use and kept, since
 * callers hold plain pointers to them. The rows that define the saved queries are read in one pass
 * when the first query is asked for, and querySql() builds its text from them.
 */
#include "JetFileReader.h"

#include "DataError.h"
#include "JetDataPageCensus.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "JetTableReader.h"
#include "JetTextDecoder.h"
#include "PageReader.h"

namespace {

constexpr std::uint32_t CatalogPage = 2;
constexpr int TableType = 1;
constexpr int QueryType = 5;
// Either of these bits keeps a table out of objects() and table(); anyTable() ignores them.
constexpr std::uint32_t SystemFlags = 0x80000002;
// Only the low 24 bits of a catalog id give the definition page: 0x8000000F gives page 15.
constexpr std::uint32_t PageMask = 0x00FFFFFF;

// NULL and values of another type both give nothing, so callers choose between skipping the row
// and a default.
std::optional<qint64> integer(const Value& value)
{
    if (const auto* v = std::get_if<qint64>(&value))
        return *v;
    return std::nullopt;
}

QString text(const Value& value)
{
    if (const auto* v = std::get_if<QString>(&value))
        return *v;
    return {};
}

} // namespace

JetFileReader::JetFileReader(const QString& path) : m_pages(std::make_unique<PageReader>(path))
{
    m_header = JetHeader::read(*m_pages);
    // The order matters: the decoder and the census need the header's format, and the catalog is
    // read with both.
    m_text = std::make_unique<JetTextDecoder>(m_header.format->jet3, m_header.codePage);
    m_census = std::make_unique<JetDataPageCensus>(*m_pages, *m_header.format);
    readCatalog();
}

JetFileReader::~JetFileReader() = default;

void JetFileReader::readCatalog()
{
    const QString catalogName = QStringLiteral("MSysObjects");
    JetTableReader catalog(*m_pages, *m_header.format, *m_text,
                           JetTableDef::read(*m_pages, *m_header.format, *m_text, CatalogPage, catalogName),
                           m_census.get());
    // The scan hands its values over in this order, so values[0] to values[3] below are Id, Name,
    // Type and Flags.
    const int columns[] = {
        catalog.columnIndex(QStringLiteral("Id")), catalog.columnIndex(QStringLiteral("Name")),
        catalog.columnIndex(QStringLiteral("Type")), catalog.columnIndex(QStringLiteral("Flags"))};
    for (const int column : columns) {
        if (column < 0)
            JetErrors::damaged(QStringLiteral("systémový katalóg nemá potrebné stĺpce"));
    }
    catalog.scan(columns, [this](std::size_t, std::span<const Value> values) {
        const std::optional<qint64> id = integer(values[0]);
        const std::optional<qint64> type = integer(values[2]);
        CatalogEntry entry;
        entry.name = text(values[1]);
        if (!id || !type || entry.name.isEmpty())
            return;
        entry.id = static_cast<std::int32_t>(*id);
        // Bits above the low seven are dropped, so a stored 129 counts as type 1.
        entry.type = static_cast<int>(*type & 0x7F);
        // A flag word stored as a negative number keeps its bits in this cast: -2147483648 becomes
        // 0x80000000, which the test against SystemFlags sees.
        entry.flags = static_cast<std::uint32_t>(integer(values[3]).value_or(0));
        m_catalog.push_back(entry);
    });
    // A catalog that lost rows could hide tables; better to say the file is damaged.
    if (catalog.check().damaged())
        JetErrors::damaged(QStringLiteral("systémový katalóg sa nedá prečítať celý"));

    for (const CatalogEntry& entry : m_catalog) {
        // A table may have other flags set, but a query is listed only with no flags at all and no
        // leading ~. querySql() repeats the query test, so the two must change together.
        if (entry.type == TableType && (entry.flags & SystemFlags) == 0)
            m_objects.push_back({entry.name, JetObject::Kind::Table});
        else if (entry.type == QueryType && entry.flags == 0 && !entry.name.startsWith(QLatin1Char('~')))
            m_objects.push_back({entry.name, JetObject::Kind::Query});
    }
}

const JetFileReader::CatalogEntry* JetFileReader::findEntry(const QString& name, int type) const
{
    for (const CatalogEntry& entry : m_catalog) {
        if (entry.type == type && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

JetTableReader* JetFileReader::openTable(const CatalogEntry& entry)
{
    const QString key = entry.name.toCaseFolded();
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found->get();
    const std::uint32_t page = static_cast<std::uint32_t>(entry.id) & PageMask;
    auto table = std::make_shared<JetTableReader>(
        *m_pages, *m_header.format, *m_text,
        JetTableDef::read(*m_pages, *m_header.format, *m_text, page, entry.name), m_census.get());
    // Kept only once its definition was read, so a failed open is tried again at the next call.
    m_tables.insert(key, table);
    return table.get();
}

std::shared_ptr<JetTableCounts> JetFileReader::tableCounts() const
{
    auto counts = std::make_shared<JetTableCounts>();
    for (const std::shared_ptr<JetTableReader>& table : m_tables) {
        if (std::shared_ptr<const JetTableCount> count = table->count())
            counts->tables.push_back(std::move(count));
    }
    return counts->tables.empty() ? nullptr : counts;
}

void JetFileReader::takeTableCounts(JetTableCounts& counts)
{
    for (std::shared_ptr<const JetTableCount>& count : counts.tables) {
        for (const CatalogEntry& entry : m_catalog) {
            // Counts are matched by definition page, not by name.
            if (entry.type != TableType ||
                (static_cast<std::uint32_t>(entry.id) & PageMask) != count->definitionPage)
                continue;
            try {
                openTable(entry)->takeCount(std::move(count));
            } catch (const DataError&) {
                // A definition that cannot be read gives its error when the table is used.
            }
            // The count may have been moved from by now, so comparing it with further entries
            // could go through a null pointer.
            break;
        }
    }
    counts.tables.clear();
}

JetTable* JetFileReader::table(const QString& name)
{
    const CatalogEntry* entry = findEntry(name, TableType);
    if (!entry || (entry->flags & SystemFlags) != 0)
        return nullptr;
    return openTable(*entry);
}

JetTableReader* JetFileReader::anyTable(const QString& name)
{
    const CatalogEntry* entry = findEntry(name, TableType);
    return entry ? openTable(*entry) : nullptr;
}

const std::vector<JetQueryRow>& JetFileReader::queryRows(std::int32_t objectId)
{
    if (!m_queries) {
        // Filled aside, so a scan that throws leaves m_queries unset and the next call starts
        // afresh.
        QHash<std::int32_t, std::vector<JetQueryRow>> byObject;
        JetTableReader* table = anyTable(QStringLiteral("MSysQueries"));
        if (!table)
            JetErrors::damaged(QStringLiteral("chýba systémová tabuľka dotazov"));
        const QStringList names = {QStringLiteral("ObjectId"), QStringLiteral("Attribute"),
                                   QStringLiteral("Order"),    QStringLiteral("Name1"),
                                   QStringLiteral("Name2"),    QStringLiteral("Expression"),
                                   QStringLiteral("Flag")};
        std::vector<int> columns;
        for (const QString& name : names) {
            columns.push_back(table->columnIndex(name));
            if (columns.back() < 0)
                JetErrors::damaged(QStringLiteral("systémová tabuľka dotazov nemá stĺpec „%1“").arg(name));
        }
        table->scan(columns, [&byObject](std::size_t, std::span<const Value> values) {
            const std::optional<qint64> object = integer(values[0]);
            if (!object)
                return;
            JetQueryRow row;
            row.attribute = static_cast<int>(integer(values[1]).value_or(0));
            if (const auto* order = std::get_if<QByteArray>(&values[2]))
                row.order = *order;
            row.name1 = text(values[3]);
            row.name2 = text(values[4]);
            row.expression = text(values[5]);
            row.flag = static_cast<int>(integer(values[6]).value_or(0));
            // Rows of one query keep the order in which the scan met them.
            byObject[static_cast<std::int32_t>(*object)].push_back(row);
        });
        m_queries = std::move(byObject);
    }
    // A shared empty list lets the method return a reference for a query that has no rows.
    static const std::vector<JetQueryRow> none;
    const auto found = m_queries->constFind(objectId);
    return found == m_queries->constEnd() ? none : *found;
}

QString JetFileReader::querySql(const QString& name)
{
    const CatalogEntry* entry = findEntry(name, QueryType);
    if (!entry || entry->flags != 0 || entry->name.startsWith(QLatin1Char('~')))
        return {};
    const std::vector<JetQueryRow>& rows = queryRows(entry->id);
    // An unknown name gives an empty text above, but a listed query without rows is reported as
    // damage.
    if (rows.empty())
        JetErrors::damaged(QStringLiteral("definícia dotazu „%1“ chýba").arg(entry->name));
    return JetQuerySql::build(rows);
}

PageReads JetFileReader::pageReads() const
{
    return {m_pages->pagesRead(), m_pages->mostReadsOfOnePage()};
}

void JetFileReader::resetPageReads()
{
    m_pages->resetReadCounts();
}
