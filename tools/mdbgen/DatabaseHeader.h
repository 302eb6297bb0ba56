#pragma once

#include "Cell.h"
#include "Page.h"

// Page 0 of a Jet 4 database.
namespace databaseheader {

/// The header page of a database without password or encryption, created at `created`.
Page build(OleDate created);

} // namespace databaseheader
