#pragma once

// Helpers shared by the Jet reader tests: the independent readers (mdb-reader through
// tests/node/dump.mjs, mdbtools' mdb-export), value comparison, and scratch copies of files.

#include "JetFile.h"
#include "Value.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace JetTest {

/// The real Access files kept in the repository (tests/fixtures/real-mdb).
QString realFilesDir();
/// Every real file at hand, as full paths by file name: the repository's, and those that only
/// ../shared/real-mdb beside the project holds (their licence keeps them out of the repository)
/// when it is there.
QStringList realFilePaths();
/// One real file wherever it is; empty when it is not at hand.
QString realFile(const QString& name);
/// Why a test that needs `name` cannot run.
QString realFileMissing(const QString& name);

/// Skips the calling test when the real file is not at hand; otherwise `var` holds its path.
#define JETTEST_REAL_FILE(var, name)                                                                         \
    const QString var = JetTest::realFile(QStringLiteral(name));                                             \
    if (var.isEmpty())                                                                                       \
        QSKIP(qPrintable(JetTest::realFileMissing(QStringLiteral(name))));

/// Runs a program and returns its standard output; fails the current test (returns an empty
/// array and sets `ok` false) when it cannot be run or exits with an error.
QByteArray run(const QString& program, const QStringList& arguments, bool& ok, int timeoutMs = 120000);

/// What mdb-reader reads from the file (dump.mjs output).
QJsonDocument mdbReaderDump(const QString& file, bool& ok, const QStringList& extra = {});

/// Records of mdb-export's CSV output; a field is a null QString when it was an unquoted empty
/// field (mdb-export's NULL) and a non-null (possibly empty) QString otherwise.
std::vector<QStringList> parseCsv(const QString& text);

/// Compares one of our values with mdb-reader's JSON value for a column of that Jet type.
/// Returns an empty string when they agree, else a description of the difference.
QString compareWithMdbReader(const Value& ours, const QJsonValue& theirs, const JetColumn& column);
/// Compares one of our values with mdb-export's text (see parseCsv) for a column of that type.
QString compareWithMdbExport(const Value& ours, const QString& theirs, const JetColumn& column);

/// Reads the whole file through our reader and through mdb-reader and lists every difference:
/// user tables in catalog order, column names, stored and found row counts, every value.
QStringList differencesFromMdbReader(const QString& file);

/// Every value of a table, rows in storage order.
std::vector<std::vector<Value>> readAll(JetTable& table);

QString describe(const Value& value);

/// A copy of `source` in `dir` that the test may change.
QString scratchCopy(const QString& source, const QString& dir, const QString& name = QString());
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace JetTest
