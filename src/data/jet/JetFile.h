#pragma once

// The file level of the database layer: one Jet database file opened read-only, its catalog,
// and its tables with their rows in storage order. Used by the query engine; nothing above the
// data layer includes this header.

#include "FieldType.h"
#include "TableCheck.h"
#include "Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TextBuffer;
class ValueFormatter;
/// What a connection's tables found when they were first counted, for another connection to the
/// same file to take over (JetFile::tableCounts()); only the file reader knows what it holds.
struct JetTableCounts;

/// One column of a stored table, as its table definition describes it.
struct JetColumn
{
    QString name;
    int type = 0;         ///< JetType code
    int size = 0;         ///< size in bytes as stored (Text: 2 per character in Jet 4)
    int columnNumber = 0; ///< the column's number in the table definition
    bool fixed = false;   ///< stored in the fixed area of a row
    int fixedOffset = 0;  ///< offset in the fixed area
    int varIndex = 0;     ///< slot in the row's variable-column table
    bool autoNumber = false;
    int precision = 0; ///< Numeric only
    int scale = 0;     ///< Numeric only
    /// Text size in characters (Jet 4 stores two bytes a character; Jet 3 one).
    int textChars = 0;
};

/// A column of a row as JetRow::appendTexts() writes it: the stored text of a Text or Memo
/// column (`def` null), or the text a formatter makes of its value as the value of field `def`.
struct JetTextColumn
{
    int column = 0;
    const FieldDef* def = nullptr;
};

/// One row as JetTable::readRows() hands it out: its columns decoded as they are asked for.
class JetRow
{
public:
    /// The value of a column, as JetTable::value() decodes it.
    virtual Value value(int column) const = 0;
    /// The text of a Text or Memo column into `out`, reusing its memory; false (and `out` left
    /// as it was) when the value is NULL.
    virtual bool text(int column, QString& out) const = 0;
    /// The same at the end of `out`; false (nothing appended) when the value is NULL.
    virtual bool appendText(int column, TextBuffer& out) const = 0;
    /// At most how many characters text() gives for the column, without decoding it (see
    /// JetValueReader::textLengthBound).
    virtual std::size_t textLengthBound(int column) const = 0;
    /// The text `formatter` makes of value(column) as the value of field `def` (the field value
    /// text, or when `display` the text a data-bound edit shows) at the end of `out`, for the
    /// common types straight from the stored bytes.
    virtual void appendFormatted(int column, const FieldDef& def, bool display,
                                 const ValueFormatter& formatter, TextBuffer& out) const = 0;
    /// The texts of `columns` one after another at the end of `out`, as appendText() (nothing for
    /// NULL) and appendFormatted() write them, in one call for a whole record; ends[k] is where
    /// the k-th ends.
    virtual void appendTexts(std::span<const JetTextColumn> columns, bool display,
                             const ValueFormatter& formatter, TextBuffer& out, qsizetype* ends) const = 0;

protected:
    ~JetRow() = default;
};

/// Sees the rows JetTable::readRows() reads: `index` counts them from 0. False stops the reading.
using JetRowVisitor = std::function<bool(std::size_t index, const JetRow& row)>;

/// Decodes columns of a table's rows for JetTable::scan().
using JetScanVisitor = std::function<void(std::size_t row, std::span<const Value> values)>;

/// A reading of some of a table's rows that can go on at once with other such readings of the
/// same table on threads of their own (JetTable::readInParts()).
class JetTablePart
{
public:
    virtual ~JetTablePart() = default;
    /// As JetTable::scan(), for the rows from `first` up to `end` only.
    virtual void scan(std::size_t first, std::size_t end, std::span<const int> columns,
                      const JetScanVisitor& visit) = 0;
    /// As JetTable::readRows(rows, visit).
    virtual void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) = 0;
    /// Counts the pages read so far as read by the table's file (JetFile::pageReads()); while no
    /// reading goes on. Done at the latest when the part goes.
    virtual void countReads() = 0;
};

/// A stored table. Rows are numbered from 0 in storage order (the order of the table's data pages
/// in its usage map, rows in row order), deleted rows left out, as other readers return them.
class JetTable
{
public:
    virtual ~JetTable() = default;

    virtual const QString& name() const = 0;
    /// Columns in column order (the order SELECT * gives).
    virtual const std::vector<JetColumn>& columns() const = 0;
    /// Index of the column of that name, letter case ignored; -1 when there is none.
    virtual int columnIndex(const QString& name) const = 0;

    /// The number of rows found in the file. The first call walks the table's data pages.
    /// Throws DataError when the table's pages cannot be read.
    virtual std::size_t rowCount() = 0;
    /// rowCount() once it is known, else about as many rows as the table holds, without reading
    /// it: room to reserve before a first scan.
    virtual std::size_t rowCountHint() const { return storedRowCount(); }
    /// The row count the table definition stores. Access does not always keep it: it may differ
    /// from rowCount() on a sound file.
    virtual std::size_t storedRowCount() const = 0;
    /// Readings of the table's rows that can run at once, each on a thread of its own: one per
    /// processor, at least two and at most `most`; the first over this table's file, the others
    /// over the file opened again. None where the rows are not counted yet or the file cannot be
    /// opened again as it was counted. While they read, the table itself is not used; they are
    /// valid while the table is.
    virtual std::vector<std::unique_ptr<JetTablePart>> readInParts(int most)
    {
        (void)most;
        return {};
    }
    /// The first row after `row` stored on another data page than it (rowCount() when there is
    /// none): readings in parts that split the rows there read no page twice. Counted rows only.
    virtual std::size_t nextPageRow(std::size_t row) { return row + 1; }
    /// Whether rows were lost, from what the file's pages and the table's index show (see
    /// TableCheck). Walks the data pages first, as rowCount() does; the first call may read the
    /// index and, when the stored count disagrees with the rows found, every page of the file.
    virtual TableCheck check() = 0;

    /// One value, decoded from the file (memo values whole). Throws DataError on damage.
    virtual Value value(std::size_t row, int column) = 0;
    /// Decodes the given columns of every row in storage order and calls visit(row, values)
    /// with values[i] the value of columns[i]. The fast path for filters, counts and sorting; the
    /// first reading of a table counts its rows in the same pass.
    virtual void scan(std::span<const int> columns, const JetScanVisitor& visit) = 0;
    /// Reads rows one after another, faster than value() for each of their columns: the rows
    /// from `first` up to `end` in storage order, or the rows listed in `rows` in that order
    /// (ascending, as a filter leaves them; any other order reads a page for each row). The row
    /// handed to visit is valid during the call only. Throws DataError on damage.
    virtual void readRows(std::size_t first, std::size_t end, const JetRowVisitor& visit) = 0;
    virtual void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) = 0;
    /// Rows are read by value() out of storage order until the matching endOutOfOrderReads(), and
    /// the file's page cache may grow for it.
    virtual void beginOutOfOrderReads() {}
    virtual void endOutOfOrderReads() {}
};

/// A catalog entry that a user can query: a user table or a saved select query.
struct JetObject
{
    QString name;
    enum class Kind { Table, Query } kind = Kind::Table;
};

/// How often the pages of a file were read from it (see PageReader::pagesRead()).
struct PageReads
{
    std::uint64_t pages = 0; ///< pages read in all
    int most = 0;            ///< the most any one page was read
};

/// A Jet database file opened read-only.
class JetFile
{
public:
    virtual ~JetFile() = default;

    /// Opens the file for reading only. Throws DataError (with a message for the user) when the
    /// file is missing, unreadable, not a Jet database or damaged beyond reading its catalog.
    static std::unique_ptr<JetFile> open(const QString& path);

    /// User tables and saved select queries (never system tables), in catalog order.
    virtual const std::vector<JetObject>& objects() const = 0;
    /// The table of that name (letter case ignored); nullptr when no user table has that name.
    /// The object stays valid as long as the JetFile.
    virtual JetTable* table(const QString& name) = 0;
    /// The SQL of the saved select query of that name (letter case ignored), rebuilt from the
    /// catalog; empty when there is no such query.
    virtual QString querySql(const QString& name) = 0;

    /// Pages read from the file since it was opened or the counts were reset.
    virtual PageReads pageReads() const { return {}; }
    virtual void resetPageReads() {}

    /// What the tables counted so far found, with the state of the file they were counted on;
    /// null when none has been.
    virtual std::shared_ptr<JetTableCounts> tableCounts() const { return nullptr; }
    /// Takes over the counts another connection to this file made (tableCounts()), for tables
    /// not counted here yet, where the file is still as it was when they were made; the others
    /// are counted as usual, when first needed. Leaves `counts` emptied.
    virtual void takeTableCounts(JetTableCounts& counts) { (void)counts; }
};
