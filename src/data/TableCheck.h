#pragma once

#include <QString>
#include <QtGlobal>

/// What the reader could not read of one stored table.
///
/// A damaged file can lose rows without any read failing: a zeroed data page, a usage map that
/// lost pages, a row whose structure is broken. Every query then gives fewer rows (and smaller
/// counts) as if nothing had happened. Comparing what was read with what the table's definition
/// records is how the layers above find out, so that the user is told before being shown data
/// that is not complete.
struct TableCheck
{
    QString table;             ///< the stored table's name
    qint64 storedRows = 0;     ///< the row count the table's definition records
    qint64 readRows = 0;       ///< rows found and readable
    qint64 damagedRows = 0;    ///< rows found but left out because their structure is damaged
    bool pagesMissing = false; ///< pages the table owns could not all be listed

    /// Something was lost, or the counts do not agree.
    bool damaged() const;
    /// How many rows could not be read, as far as the file tells: the rows missing from the
    /// stored count, or the damaged rows found, whichever is more. 0 when only the counts
    /// disagree the other way (more rows read than recorded).
    qint64 unreadRows() const;
    /// The warning for the user, in Slovak, naming the table and the rows that could not be read;
    /// empty when nothing is damaged.
    QString message() const;
};
