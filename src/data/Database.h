#pragma once

#include "JetFile.h"
#include "TableCheck.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ResultSet;
class JetFile;
class QueryEngine;

/// The application's connection to one Jet (Access 97-2003) database file.
///
/// The file is only ever opened for reading: nothing in this layer writes to it, and it works
/// when the file and its folder are read-only. No credentials are asked for or supplied.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens the file read-only. Throws DataError with a clear message when the file is
    /// missing, unreadable, damaged or not a Jet database. Opening an open connection first
    /// closes it.
    void open(const QString& path);
    /// Takes a file already opened (by a tool or a test) as the connection's file.
    void open(std::unique_ptr<JetFile> file, const QString& path);
    /// Closes the connection; closing a closed connection does nothing.
    void close();
    bool isOpen() const;
    QString path() const;

    /// Names of the user tables and saved select queries (never system tables), in catalog
    /// order. Throws DataError when the connection is not open.
    QStringList tableNames() const;

    /// Runs one query of the supported Jet SQL subset and returns its result. Throws DataError
    /// when the text cannot be parsed, names a table or column that does not exist, or the
    /// file cannot be read. Used by DataSet.
    std::shared_ptr<ResultSet> execute(const QString& sql);

    /// Runs count queries (SELECT Count(…) FROM t [WHERE …]) as execute() would, one result
    /// each, reading the rows of a table once for all of them. Throws DataError as execute().
    std::vector<std::shared_ptr<ResultSet>> executeCounts(const QStringList& sqls);

    /// Compares what can be read of a table with what its definition records (see TableCheck);
    /// for a saved select query, of the table it reads. Reads the table's pages the first time,
    /// as its first query would. Throws DataError when there is no such table or query, or its
    /// pages cannot be read at all.
    TableCheck checkTable(const QString& name);

    /// Pages of the file read from the disk since it was opened or resetPageReads(): what the
    /// benchmark and the tests measure reading by. Nothing when the connection is closed.
    PageReads pageReads() const;
    void resetPageReads();

    /// For another connection to the same file, so that it need not count the tables this one
    /// has counted (see JetFile::tableCounts()); null when there is nothing to hand over.
    std::shared_ptr<JetTableCounts> tableCounts() const;
    /// Takes over what another connection's tableCounts() gave, where the file is unchanged.
    void takeTableCounts(JetTableCounts& counts);

private:
    /// Shared with the results of its queries, which keep the file open while they are used.
    std::shared_ptr<QueryEngine> m_engine;
    QString m_path;
};
