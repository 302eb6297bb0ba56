#include "DatabaseWalk.h"

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// Every query the program issues, with the date literals of one fixed day.
const char* const Queries[] = {
    "SELECT * FROM IniTable WHERE Klic = 'DatumExportuDB'",
    "SELECT * FROM IniTable WHERE Klic = 'Firma'",
    "SELECT * FROM IniTable WHERE Klic = 'Nazev'",
    "SELECT Count(Id) as Celkem FROM TerminyMereni",
    "SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE TerminPristiRev < #2024-01-31#",
    "SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE TerminPristiRev < #2024-02-29#",
    "SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE CelkoveHodnoceni = False",
    "SELECT * FROM IniTable",
    "SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id",
    "SELECT * FROM TerminyMereni WHERE TerminPristiRev < #2024-02-29#",
    "SELECT * FROM TerminyMereni",
};

// Reads the values of the data set as the views and writers would, up to a bound that keeps one
// input fast, and moves through it as the browser's buttons do.
void readAll(DataSet& dataSet)
{
    const int rows = std::min(dataSet.recordCount(), 2000);
    for (int row = 0; row < rows; ++row)
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            (void)dataSet.textAt(row, field);
            (void)dataSet.displayTextAt(row, field);
        }
    dataSet.first();
    while (!dataSet.eof() && dataSet.recNo() < 50)
        dataSet.next();
    dataSet.last();
    dataSet.prior();
}

// The table check of start-up: both names looked for by the locale's rules.
bool bothTablesListed(const Database& database)
{
    const QStringList names = database.tableNames();
    const QLocale locale;
    auto listed = [&](const QString& wanted) {
        const QString key = locale.toLower(wanted);
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& name) { return locale.toLower(name) == key; });
    };
    return listed(QStringLiteral("TerminyMereni")) && listed(QStringLiteral("IniTable"));
}

// What the damage warning of start-up and the browser reads, and the same check of every other
// table, so that files of other programs (with indexes to count) take it too.
void checkTables(Database& database)
{
    QStringList tables = {QStringLiteral("TerminyMereni"), QStringLiteral("IniTable")};
    try {
        tables += database.tableNames().mid(0, 20);
    } catch (const DataError&) {
    }
    for (const QString& table : tables) {
        try {
            (void)database.checkTable(table).message();
        } catch (const DataError&) {
        }
    }
}

// The overview's single values, the maker's details and the browser's listings and bookmarks.
void readLikeTheProgram(DataSet& dataSet)
{
    for (const char* name : {"Hodnota", "Klic", "Celkem", "CelkoveHodnoceni", "TerminPristiRev"}) {
        const QString field = QString::fromLatin1(name);
        if (dataSet.fieldIndex(field) < 0)
            continue;
        (void)dataSet.textByName(field);
        (void)dataSet.intByName(field);
        (void)dataSet.boolByName(field);
    }
    for (int field = 0; field < dataSet.fieldCount(); ++field) {
        const FieldDef& def = dataSet.fieldDef(field);
        (void)def.name;
        (void)dataSet.text(field);
        (void)dataSet.value(field);
    }
    const DataSet::Bookmark mark = dataSet.bookmark();
    dataSet.disableControls();
    dataSet.last();
    dataSet.enableControls();
    dataSet.gotoBookmark(mark);
    dataSet.freeBookmark(mark);
}

} // namespace

void walkDatabase(const QString& path)
{
    Database database;
    try {
        database.open(path);
        // The program stops here when a table is missing; going on costs little and reaches
        // the reader's paths through the error messages of the queries.
        (void)bothTablesListed(database);
    } catch (const DataError&) {
        return;
    }
    checkTables(database);
    DataSet dataSet;
    dataSet.setConnection(&database);
    for (const char* sql : Queries) {
        try {
            dataSet.close();
            dataSet.setCommandText(QString::fromLatin1(sql));
            dataSet.open();
            readLikeTheProgram(dataSet);
        } catch (const DataError&) {
        }
        try {
            if (dataSet.isOpen())
                readAll(dataSet);
        } catch (const DataError&) {
        }
    }
}
