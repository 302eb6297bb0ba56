#pragma once

#include <QString>

/// Takes one database file through what start-up and the data browser do with it: open, list
/// the tables, the table check, the damage check of both tables, every query the program issues
/// with every value read as text, the browser's moves and bookmarks. A damaged file must end in
/// DataError (caught here) or be read; anything else (a crash, a hang, a sanitizer report) is a
/// fault. Shared by the fuzz target and the test that replays its findings.
void walkDatabase(const QString& path);
