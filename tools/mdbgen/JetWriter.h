#pragma once

#include "Cell.h"
#include "TableLayout.h"

#include <QString>
#include <memory>
#include <optional>
#include <span>

/// Writes a new Jet 4 database (Access 2000-2003, 4 KiB pages): any number of tables whose
/// rows are streamed to disk as they are added, and saved select queries. The same calls give
/// byte-identical files. Nothing appears at the path until finish() succeeds; a writer destroyed
/// before that leaves no file behind.
///
///   JetWriter w(path);
///   w.beginTable(spec); w.addRow(values); ...; w.endTable();
///   w.addQuery(name, sql);
///   w.finish();
///
/// Every call throws MdbgenError with a one-line message naming the table, row, column or
/// query at fault.
class JetWriter
{
public:
    struct Options
    {
        /// When the database was created, as recorded in its header and catalog.
        OleDate created{45292.0}; // 2024-01-01 00:00
        /// The row count MSysObjects' definition records, when it is not to be its rows.
        std::optional<std::uint32_t> catalogStoredRowCount;
    };

    explicit JetWriter(const QString& path);
    JetWriter(const QString& path, const Options& options);
    ~JetWriter();
    JetWriter(const JetWriter&) = delete;
    JetWriter& operator=(const JetWriter&) = delete;

    void beginTable(const TableLayout& spec);
    /// One value per column of the current table (see Cell for the kinds each type takes).
    void addRow(std::span<const Cell> values);
    void endTable();
    /// A saved select query (see QueryDefinition for what it may contain).
    void addQuery(const QString& name, const QString& sql);
    /// Writes the catalog, usage maps and header and moves the file into place.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
