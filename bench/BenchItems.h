#pragma once

#include <QString>

/// What one benchmark item measured in this process.
struct BenchFigure
{
    double seconds = 0;
    double cpuSeconds = 0; ///< user and system time of the process in the same span
    qint64 peakKiB = 0;
    QString note; ///< anything further the item found (counts, memory after repeated use)
};

/// The measured items. Each runs the program's own code on the database `database`
/// (a Kontrolnik.mdb whose folder serves as the program folder where one is needed) and times
/// only the work the item names; set-up the user has already waited for is done first.
namespace BenchItems {
/// Connection, table check and every overview query: THlavni::FormCreate.
BenchFigure startUp(const QString& database);
/// The browser's data set opened with its first record current (the connection included).
BenchFigure dataSetOpen(const QString& database);
/// The reports' data set of all appliances, sorted, opened with its first record current.
BenchFigure sortedDataSetOpen(const QString& database);
/// Every record made current from the first to the last, each field's display text read.
BenchFigure walk(const QString& database);
/// The delimited export and the XML export of the open browser data set to output.
BenchFigure delimitedExport(const QString& database, const QString& output);
BenchFigure xmlExport(const QString& database, const QString& output);
/// The open browser data set sorted by the appliance's name (a text column, the locale's
/// collation) with its first record current, as a click on the column's title does.
BenchFigure sortByText(const QString& database);
/// The browser's filter "vrtacka" on the open data set, searched in the browser's 25 ms steps:
/// until the first match is current (firstMatch) or until every record is searched; the note
/// gives the matches and the longest step, which bounds how long the window waits for events.
BenchFigure filter(const QString& database, bool firstMatch);
/// The calendar export and the spreadsheet export of the open browser data set to output.
BenchFigure calendarExport(const QString& database, const QString& output);
BenchFigure spreadsheetExport(const QString& database, const QString& output);
/// The overview report of all appliances through the print module from programFolder: the whole
/// PDF, its data set already open as the module gets it; or its first page as the preview lays it
/// out and paints it, from the click on (the sorted query included), in a process that has
/// counted the appliances and drawn text as the running program has.
BenchFigure reportPdf(const QString& database, const QString& programFolder, const QString& output);
BenchFigure reportFirstPage(const QString& database, const QString& programFolder, const QString& output);
/// The program's main window started and the data browser opened and painted over it.
BenchFigure programWithBrowser(const QString& database);
/// The data browser opened and closed `times` times: resident memory after the first and the
/// last close (in the note), with peak memory.
BenchFigure browserRepeated(const QString& database, int times);
} // namespace BenchItems
