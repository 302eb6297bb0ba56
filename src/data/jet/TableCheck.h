#pragma once

#include <QString>
#include <QtGlobal>

/// What the reader could not read of one stored table, and the evidence for it.
///
/// A damaged file can lose rows without any read failing: a zeroed data page, a usage map that
/// lost pages, a row whose structure is broken. Every query then gives fewer rows (and smaller
/// counts) as if nothing had happened, so the layers above ask first and tell the user.
///
/// The row count a table definition stores is no such evidence: Access leaves it behind when
/// rows are added or deleted and the file is not compacted, above or below the rows the table
/// holds. Loss is decided from what the pages show, and from the table's index where it has one:
/// an entry for every row.
struct TableCheck
{
    QString table;            ///< the stored table's name
    qint64 storedRows = 0;    ///< the row count the table's definition records
    qint64 readRows = 0;      ///< rows found and readable
    qint64 damagedRows = 0;   ///< rows found but left out because their structure is damaged
    qint64 indexEntries = -1; ///< entries of the table's index; -1 when it has none that could be read
    /// Pages whose rows were not all read: pages the usage map lists that are not the table's data
    /// pages, the table's pages in use that its map does not list, pages whose rows do not
    /// account for the bytes in use.
    qint64 lostPages = 0;
    bool pagesMissing = false; ///< pages the table owns could not all be listed

    /// Some rows were lost, as far as the file shows.
    bool damaged() const;
    /// The rows the table should hold: its index's entries where it has an index, otherwise the
    /// count its definition records.
    qint64 expectedRows() const;
    /// How many rows could not be read, as far as the file tells: the rows missing from the
    /// expected count, or the damaged rows found, whichever is more; 0 when the file is not
    /// damaged or tells no number.
    qint64 unreadRows() const;
    /// The warning for the user, in Slovak, naming the table and the rows that could not be read;
    /// empty when nothing is damaged.
    QString message() const;
};
