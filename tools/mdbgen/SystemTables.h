#pragma once

#include "Cell.h"
#include "TableLayout.h"

#include <QString>
#include <cstdint>
#include <vector>

/// The system tables every Jet database has, in the column layout Jet gives them, and the rows
/// of the catalog (MSysObjects).
namespace systemtables {

inline const QString Objects = QStringLiteral("MSysObjects");
inline const QString Aces = QStringLiteral("MSysACEs");
inline const QString Queries = QStringLiteral("MSysQueries");
inline const QString Relationships = QStringLiteral("MSysRelationships");

/// MSysObjects' definition is on page 2 and its first rows on page 4 in every file.
inline constexpr std::uint32_t ObjectsDefinitionPage = 2;
inline constexpr std::uint32_t ObjectsFirstDataPage = 4;

// Catalog ids of the containers and the database object.
inline constexpr std::int32_t RootContainer = 0x0F000000;
inline constexpr std::int32_t TablesContainer = 0x0F000001;
inline constexpr std::int32_t DatabasesContainer = 0x0F000002;
inline constexpr std::int32_t RelationshipsContainer = 0x0F000003;
inline constexpr std::int32_t DatabaseObject = 0x10000000;

// Object types and flags in the catalog.
inline constexpr int TableType = 1;
inline constexpr int DatabaseType = 2;
inline constexpr int ContainerType = 3;
inline constexpr int QueryType = 5;
inline constexpr std::int32_t SystemFlag = static_cast<std::int32_t>(0x80000000u);

TableLayout objectsTable();
TableLayout acesTable();
TableLayout queriesTable();
TableLayout relationshipsTable();

/// One object of the catalog.
struct CatalogEntry
{
    std::int32_t id = 0; ///< a table's first definition page; a query's own number
    std::int32_t parentId = TablesContainer;
    QString name;
    int type = TableType;
    std::int32_t flags = 0;
};

/// The MSysObjects row of an entry.
std::vector<Cell> catalogRow(const CatalogEntry& entry, OleDate created);

/// The entries Jet puts in every catalog before the tables: the three containers and the
/// database object.
std::vector<CatalogEntry> containerEntries();

} // namespace systemtables
