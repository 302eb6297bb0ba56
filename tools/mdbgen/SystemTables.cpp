/*
 * Supplies the column layouts of four Jet system tables and the first entries of the catalog.
 * Column order matters throughout, because RowEncoder matches a row's cells to columns by
 * position. catalogRow() turns a CatalogEntry, such as those from containerEntries(), into cells
 * for the layout of objectsTable().
 */
#include "SystemTables.h"

using namespace Qt::StringLiterals;

namespace systemtables {

// catalogRow() fills these columns by index, so adding, removing or moving one means changing both
// functions.
TableLayout objectsTable()
{
    return TableLayout{Objects,
                       {
                           {u"Id"_s, ColumnType::Long},
                           {u"ParentId"_s, ColumnType::Long},
                           {u"Name"_s, ColumnType::Text, 255},
                           {u"Type"_s, ColumnType::Integer},
                           {u"DateCreate"_s, ColumnType::DateTime},
                           {u"DateUpdate"_s, ColumnType::DateTime},
                           {u"Owner"_s, ColumnType::Binary, 510},
                           {u"Flags"_s, ColumnType::Long},
                           {u"Database"_s, ColumnType::Memo},
                           {u"Connect"_s, ColumnType::Memo},
                           {u"ForeignName"_s, ColumnType::Text, 255},
                           {u"RmtInfoShort"_s, ColumnType::Binary, 510},
                           {u"RmtInfoLong"_s, ColumnType::Ole},
                           {u"Lv"_s, ColumnType::Ole},
                           {u"LvProp"_s, ColumnType::Ole},
                           {u"LvModule"_s, ColumnType::Ole},
                           {u"LvExtra"_s, ColumnType::Ole},
                       }};
}

// FInheritable is a Yes/No column, so every row needs a true or false there; RowEncoder refuses
// NULL.
TableLayout acesTable()
{
    return TableLayout{Aces,
                       {
                           {u"ObjectId"_s, ColumnType::Long},
                           {u"SID"_s, ColumnType::Binary, 510},
                           {u"ACM"_s, ColumnType::Long},
                           {u"FInheritable"_s, ColumnType::Boolean},
                       }};
}

// Attribute is a Byte, whose top value of 255 is just enough for the end row of a query. Order is
// Binary, so its number must be passed as a byte array and not as an integer cell.
TableLayout queriesTable()
{
    return TableLayout{Queries,
                       {
                           {u"ObjectId"_s, ColumnType::Long},
                           {u"Attribute"_s, ColumnType::Byte},
                           {u"Order"_s, ColumnType::Binary, 510},
                           {u"Name1"_s, ColumnType::Text, 255},
                           {u"Name2"_s, ColumnType::Text, 255},
                           {u"Expression"_s, ColumnType::Memo},
                           {u"Flag"_s, ColumnType::Integer},
                           {u"LvExtra"_s, ColumnType::Long},
                       }};
}

// Has no Memo or OLE column, so its rows never need long-value pages.
TableLayout relationshipsTable()
{
    return TableLayout{Relationships,
                       {
                           {u"szRelationship"_s, ColumnType::Text, 255},
                           {u"grbit"_s, ColumnType::Long},
                           {u"ccolumn"_s, ColumnType::Long},
                           {u"icolumn"_s, ColumnType::Long},
                           {u"szObject"_s, ColumnType::Text, 255},
                           {u"szColumn"_s, ColumnType::Text, 255},
                           {u"szReferencedObject"_s, ColumnType::Text, 255},
                           {u"szReferencedColumn"_s, ColumnType::Text, 255},
                       }};
}

std::vector<Cell> catalogRow(const CatalogEntry& entry, OleDate created)
{
    // Jet records an owner (a short security id) for every object; readers do not use it.
    static const QByteArray owner("\xA6\x33", 2);
    // Must equal the column count of objectsTable(), or RowEncoder::encode() throws. Cells 8 to
    // 16, Database to LvExtra, are left at their default.
    std::vector<Cell> row(17);
    // RowEncoder takes integers only as 64-bit cells, hence the widening here and below.
    row[0] = std::int64_t{entry.id};
    row[1] = std::int64_t{entry.parentId};
    row[2] = entry.name;
    row[3] = std::int64_t{entry.type};
    row[4] = created;
    row[5] = created;
    row[6] = owner;
    // Flags is signed on purpose: SystemFlag widens to -2147483648, the lowest value a Long column
    // takes, while an unsigned 2147483648 would be refused.
    row[7] = std::int64_t{entry.flags};
    return row;
}

// MSysDb hangs under the Databases container, which is listed before it. The containers themselves
// name RootContainer as parent, and that id gets no entry here.
std::vector<CatalogEntry> containerEntries()
{
    return {
        {TablesContainer, RootContainer, u"Tables"_s, ContainerType, SystemFlag},
        {DatabasesContainer, RootContainer, u"Databases"_s, ContainerType, SystemFlag},
        {RelationshipsContainer, RootContainer, u"Relationships"_s, ContainerType, SystemFlag},
        {DatabaseObject, DatabasesContainer, u"MSysDb"_s, DatabaseType, SystemFlag},
    };
}

} // namespace systemtables
