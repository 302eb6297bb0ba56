#pragma once

#include <QString>

// Object and column names as Access accepts them.
namespace namerules {

/// Why Access would refuse this name for a table, query or column; empty when it is fine.
/// Names are 1 to 64 characters, start with no space and hold no control characters and none
/// of . ! ` [ ]
QString problem(const QString& name);

/// The key under which two names count as the same (Access compares names without regard to
/// letter case).
QString key(const QString& name);

} // namespace namerules
