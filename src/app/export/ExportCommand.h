#pragma once

#include "TTyp.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

class DataSet;
class QFileDialog;

/// The export command of the main window: the user picks a file and a format in the main
/// window's save dialog, and the data set is written by the matching writer.
namespace ExportCommand {

/// The formats in the order of the dialog's list of file types; type numbers count from 1.
inline constexpr int TypXml = 1;
inline constexpr int TypCsv = 2;
inline constexpr int TypIcs = 3;
inline constexpr int TypXlsx = 4;
const std::array<TTyp, 4>& Typy();

/// The dialog's name filter of a format: "Dokument XML (*.xml)".
QString nameFilter(const TTyp& typ);

/// The part of the calendar events' UIDs that tells databases apart: the same for every export
/// of one database file, so that a calendar updates its events when a later export is imported.
QString uidScope(const DataSet& dataSet);

/// Checks that the data set has something to export, lets the user choose the file and format
/// in dialog, fixes the file name's extension, asks before overwriting and runs the writer. The
/// dialog keeps the last confirmed format for the next use. Errors of the delimited writer are
/// passed on; the XML writer reports its own. An export that took a while ends with a message
/// naming the file. The file written, or an empty text when nothing was.
QString run(QFileDialog& dialog, DataSet& dataSet, const QString& defaultFileName);

/// How long (in milliseconds) writing an export must take for run() to confirm where the file
/// went (3 seconds); tests set it.
std::int64_t& confirmationThreshold();

/// The format number (from 1) the dialog starts on: the last one confirmed, or 1.
int rememberedType(const QFileDialog& dialog);

/// Gives fileName the extension pripona (".csv"): appended when the file name has none (a dot
/// in a folder name does not count), replacing a different one, and kept as it is when it
/// differs only in the case of the letters A-Z.
QString fixExtension(const QString& fileName, const QString& pripona);

} // namespace ExportCommand
