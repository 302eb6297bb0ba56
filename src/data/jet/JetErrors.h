#pragma once

// The messages the file level throws (as DataError of the kind Damage), in one place so they stay
// consistent.

#include "DataError.h"

#include <QString>

namespace JetErrors {

/// "Súbor databázy je poškodený: <detail>."
[[noreturn]] void damaged(const QString& detail);
/// A structure of a table cannot be read.
[[noreturn]] void damagedTable(const QString& table, const QString& detail);
/// The file changed while it was being read (its pages no longer match what was read before).
[[noreturn]] void changedWhileReading(const QString& table);

} // namespace JetErrors
