#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class DataSet;

// The application's calls into the print module. Each loads the module from the program folder
// (cestaAplikace, with its trailing "/"), calls one entry point and unloads it again. Messages
// go through the Dialogy boxes; a module that cannot be loaded raises EDLLLoadError, except for
// the version query, which only says so.

/// File names of the two modules in the program folder.
inline constexpr char ModulSestav[] = "TP07_SLOV.so";
inline constexpr char ModulHledani[] = "TP07.so";

/// The print module's version designation, or the empty text (after a message) when the module
/// is missing, cannot be loaded or lacks the entry point.
QString VerzeTiskovehoModulu(const QString& cestaAplikace);

/// Opens a report's data set, running `meanwhile` (the module loaded and readying the report) while
/// it sorts: DataSet::openAside(meanwhile). The module and template are checked after it, as for a
/// data set passed open.
using OtevreniDat = std::function<void(const std::function<void()>& meanwhile)>;

/// The standard report of the template over the data set (the data set stays the caller's): open
/// already, or opened by `otevri`.
void SpustSestavuStandard(const QString& cestaAplikace, const QString& templatePath, const QString& title,
                          const QString& parameters, DataSet& dataSet, const OtevreniDat& otevri = {});

/// The extended report; variant 2 groups the records by building and room.
void SpustSestavuRozsirenou(const QString& cestaAplikace, const QString& templatePath, const QString& title,
                            const QString& parameters, std::int32_t variant, DataSet& dataSet,
                            const OtevreniDat& otevri = {});

/// The browser's search over its data set; the module moves the data set's current record.
void Hledat(const QString& cestaAplikace, DataSet& dataSet);
