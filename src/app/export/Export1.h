#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class DataSet;
class XmlElement;

// The export writers. Both read every record of an open data set, leave it open and on the
// record that was current before, and write the file through a temporary file in the target's
// folder: the target is replaced only by a complete file, and a failure leaves it as it was.

/// Writes the data set as separator-delimited Windows-1250 text (see DelimitedWriter). Shows
/// the busy cursor and lets the windows repaint during the walk, while user input waits.
/// Throws ExportError when the file cannot be created or written, and passes on DataError from
/// the data set; the cursor and the data set are restored first.
void ExportDoCSV(DataSet& dataSet, bool header, bool trailingSeparator, char separator,
                 const QString& fileName);

/// Writes the data set as an XML document (see XmlWriter) with the root element rootName and
/// the attributes given as name, value pairs (an odd last entry is ignored; a later pair of the
/// same name replaces the value). Never throws: any failure is shown to the user with
/// ZobrazInfo, and nothing is written when a name is not a valid XML name. True when the file
/// was written.
bool ExportDoXML(DataSet& dataSet, const QString& fileName, const QString& rootName,
                 const QStringList* attributes);

/// Writes the due dates of the data set as an iCalendar file (see IcsWriter): DTSTAMP is stamp,
/// the events' UIDs are made unique by uidScope. Shows the busy cursor and lets the windows
/// repaint, while user input waits. Throws ExportError when the file cannot be written or the
/// data set has no due dates, and passes on DataError; the cursor and the data set are restored
/// first.
void ExportDoICS(DataSet& dataSet, const QString& fileName, const QDateTime& stamp, const QString& uidScope);

/// Writes the data set as a spreadsheet (see XlsxWriter). Shows the busy cursor and lets the
/// windows repaint, while user input waits. Throws ExportError when the file cannot be written,
/// and passes on DataError; the cursor and the data set are restored first.
void ExportDoXLSX(DataSet& dataSet, const QString& fileName);

/// Sets the attribute name of element to value, replacing one of the same name. Throws
/// ExportError when name is not a valid XML name.
void PridejAtribut(XmlElement& element, const QString& name, const QString& value);
