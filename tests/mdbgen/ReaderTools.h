#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// Runs mdbgen and the two independent readers the writer's files are checked with.
namespace readertools {

struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs a program with the C.UTF-8 locale (mdbtools' number and text output must not follow
/// the test's locale). Fails the calling test if it cannot start or times out.
Result run(const QString& program, const QStringList& args, int timeoutMs = 120'000);

Result mdbgen(const QStringList& args);

/// Writes `json` to DIR/NAME.json and runs mdbgen --from on it into DIR/NAME.mdb; returns the
/// database path (empty, with the test failed, if mdbgen fails).
QString writeSpec(const QString& dir, const QString& name, const QByteArray& json);

/// What mdb-reader sees (tests/node/dump.mjs with these options).
QJsonObject dump(const QString& file, const QStringList& options = {});

/// The rows mdb-export gives for a table, each value as text; NULL as the string "<NULL>".
/// Dates come as "YYYY-MM-DD HH:MM:SS"; control characters as C escapes (\r, \n, \t, \\).
std::vector<QStringList> exportRows(const QString& file, const QString& table);

inline const QString Null = QStringLiteral("<NULL>");

} // namespace readertools
