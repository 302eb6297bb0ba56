/*
 * Puts a connection's open or closed state in front of one query engine, which holds the database
 * file. The engine pointer is that state: null means closed. Work on tables and queries then
 * throws, while the page counters and table counts answer with an empty value or do nothing. Calls
 * that open the file or query it run inside QueryErrors::guarded.
 */
#include "Database.h"

#include "DataError.h"
#include "JetFile.h"
#include "QueryEngine.h"
#include "QueryErrors.h"
#include "ResultSet.h"

Database::Database() = default;

Database::~Database() = default;

void Database::open(const QString& path)
{
    close();
    // The old connection is already closed here, so a failed open leaves this object closed rather
    // than on the previous file.
    std::unique_ptr<JetFile> file = QueryErrors::guarded([&] { return JetFile::open(path); });
    if (!file)
        throw DataError(QStringLiteral("Súbor databázy „%1“ sa nepodarilo otvoriť.").arg(path));
    open(std::move(file), path);
}

void Database::open(std::unique_ptr<JetFile> file, const QString& path)
{
    close();
    // Checked again because callers can hand a file straight to this overload.
    if (!file)
        throw DataError(QStringLiteral("Súbor databázy „%1“ sa nepodarilo otvoriť.").arg(path));
    m_engine = std::make_shared<QueryEngine>(std::move(file));
    m_path = path;
}

void Database::close()
{
    // Gives up only this connection's share: a result still holding the engine keeps the file
    // open.
    m_engine.reset();
    m_path.clear();
}

bool Database::isOpen() const
{
    return m_engine != nullptr;
}

QString Database::path() const
{
    return m_path;
}

QStringList Database::tableNames() const
{
    if (!m_engine)
        throw QueryErrors::notOpen();
    return QueryErrors::guarded([&] {
        QStringList names;
        for (const JetObject& object : m_engine->file().objects())
            names.append(object.name);
        return names;
    });
}

std::shared_ptr<ResultSet> Database::execute(const QString& sql)
{
    if (!m_engine)
        throw QueryErrors::notOpen();
    return QueryErrors::guarded([&] { return m_engine->execute(sql); });
}

std::vector<std::shared_ptr<ResultSet>> Database::executeCounts(const QStringList& sqls)
{
    if (!m_engine)
        throw QueryErrors::notOpen();
    return QueryErrors::guarded([&] {
        // The span points into the list's own storage, so no text is copied for the call.
        return m_engine->executeCounts(std::span<const QString>(sqls.constData(), std::size_t(sqls.size())));
    });
}

TableCheck Database::checkTable(const QString& name)
{
    if (!m_engine)
        throw QueryErrors::notOpen();
    return QueryErrors::guarded([&] { return m_engine->sourceTable(name)->check(); });
}

PageReads Database::pageReads() const
{
    return m_engine ? m_engine->file().pageReads() : PageReads{};
}

void Database::resetPageReads()
{
    if (m_engine)
        m_engine->file().resetPageReads();
}

std::shared_ptr<JetTableCounts> Database::tableCounts() const
{
    return m_engine ? m_engine->file().tableCounts() : nullptr;
}

void Database::takeTableCounts(JetTableCounts& counts)
{
    if (m_engine)
        m_engine->file().takeTableCounts(counts);
}
