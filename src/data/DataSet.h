#pragma once

#include "FieldType.h"
#include "RecordTexts.h"
#include "RecordView.h"
#include "Value.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Database;
class ResultSet;
class ValueFormatter;

/// A read-only data set: the result of one SQL text on a Database, with one current record.
///
/// Rows are fetched from the file on demand, so a data set over a million rows opens quickly
/// and costs little memory. Every operation that needs an open data set throws DataError when
/// it is closed; reading fields of an empty data set gives NULL (empty text, 0, false).
///
/// Like an ADO recordset, it can be sorted by a field and filtered without changing its command:
/// records, record numbers, moves and bookmarks then follow the sorted and filtered order, so
/// everything that reads the data set (views, exports, reports) sees what the user sees.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class CommandType { Text, Table };
    using Bookmark = int;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    void setConnection(Database* database);
    Database* connection() const { return m_database; }
    /// The connection the open data set reads through: the one openAside() made, else
    /// connection(). Asked about the data set's tables, it answers from what it has already read.
    Database* readingConnection() const { return m_ownConnection ? m_ownConnection.get() : m_database; }
    void setCommandText(const QString& sql);
    const QString& commandText() const { return m_commandText; }
    /// Always Text: the system's data sets are query texts.
    CommandType commandType() const { return CommandType::Text; }

    /// Runs the command text on the connection and makes the first record current.
    /// Throws DataError; the data set then stays closed.
    void open();
    /// The same, for a query that may take long (sorting a million records): the command text
    /// runs on a worker thread, on a connection of its own to the connection's file, while this
    /// thread runs its events without user input; the data set keeps that connection for as long
    /// as it stays open. Nothing is shared between the threads: the worker has finished before the
    /// data set is used. Where the file cannot be opened again, as open().
    ///
    /// `meanwhile`, where given, runs on this thread while the worker runs the command (as
    /// runAside() runs it): the command's other work that does not need the records.
    void openAside(const std::function<void()>& meanwhile = {});
    /// Closing a closed data set does nothing.
    void close();
    bool isOpen() const { return m_result != nullptr; }

    void first();
    void next();  ///< on the last record: sets eof() and stays there
    void prior(); ///< on the first record: sets bof() and stays there
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const;
    /// The current record's number from 1, or -1 when the data set is empty.
    int recNo() const;
    /// Makes record recNo (from 1) current; out-of-range numbers are clamped.
    void setRecNo(int recNo);

    int fieldCount() const;
    const FieldDef& fieldDef(int field) const;
    /// Position of the field of that name (letter case ignored), -1 when there is none.
    int fieldIndex(const QString& name) const;

    /// Values of the current record (NULL on an empty data set).
    Value value(int field) const;
    /// The field value text (see ValueText.h) of the current record, in the locale that was the
    /// default when the data set was opened.
    QString text(int field) const;
    /// The text a data-bound edit shows for the current record.
    QString displayText(int field) const;
    /// By name; throw DataError naming the field when there is no such field.
    QString textByName(const QString& name) const;
    qint64 intByName(const QString& name) const;
    bool boolByName(const QString& name) const;

    /// Random access for views and writers: row from 0, without moving the current record.
    Value valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    /// Every character displayTextAt() can give for the field (ValueFormatter::displayCharacters);
    /// empty when any can occur.
    QString displayCharacters(int field) const;

    /// Walks the records from `first` up to `end` (rows from 0, clamped to the data set) without
    /// moving the current record: visit sees each record's texts of `fields` in the given form
    /// (see RecordTextVisitor). Far faster than textAt() for each value when many records are
    /// read: the file is read in runs of pages and no text needs memory of its own. Throws
    /// DataError; visit may stop the walk by returning false.
    void readTexts(int first, int end, std::span<const int> fields, TextForm form,
                   const RecordTextVisitor& visit) const
    {
        readTexts(first, end, fields, form, 0, visit);
    }
    /// The same, except that a text of fewer than `shortest` characters may come as an empty
    /// text: a search for a text that long cannot find anything in it, and the file's stored
    /// text need not be decoded for it.
    void readTexts(int first, int end, std::span<const int> fields, TextForm form, std::size_t shortest,
                   const RecordTextVisitor& visit) const;
    /// Whether readTexts() of these records would come back at once: a data set opened aside may
    /// read the texts of the records ahead on a thread of its own, and work that can let the
    /// windows paint meanwhile asks first. Never throws; true where readTexts() would throw.
    bool textsReady(int first, int end, std::span<const int> fields, TextForm form) const;
    /// Orders the records by one field (from 0) as ORDER BY would: text by the locale's collation
    /// ignoring letter case, NULL first, descending the exact reverse; -1 gives back the
    /// command's own order. The current record stays current. Emits recordsChanged. Throws
    /// DataError when a value cannot be read; the order is then unchanged.
    void setSort(int field, bool descending = false);
    int sortField() const { return m_view.sortField(); }
    bool sortDescending() const { return m_view.sortDescending(); }

    /// Keeps only the records in which some field's display text contains text, ignoring letter
    /// case and diacritics; an empty text shows every record again. Emits recordsChanged. The
    /// records are searched by searchFilter() in steps: until the search is complete the data set
    /// holds the matches found so far, and the first match becomes current as soon as it is
    /// found. Without a filter the current record stays current.
    void setFilter(const QString& text);
    const QString& filter() const { return m_view.filterText(); }
    /// True while records are left to search for the filter.
    bool filtering() const { return isOpen() && m_view.searching(); }
    /// Searches on for about `milliseconds`; emits recordsAdded for the matches found, then
    /// dataChange. Returns true when the search is complete.
    bool searchFilter(int milliseconds);
    /// Completes the search for the filter.
    void completeFilter();
    /// The share of the records searched for the filter, 0 to 1.
    double filterProgress() const { return m_view.progress(); }

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark bookmark);
    void freeBookmark(Bookmark bookmark);

    /// While disabled (counted), moves emit no dataChange; enabling again emits one.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    /// The open data set was opened, scrolled or its current record changed.
    void dataChange();
    /// The data set was opened or closed: columns and rows are new.
    void layoutChange();
    /// Same columns, other records: the order or the filter changed. dataChange follows.
    void recordsChanged();
    /// The filter's search found records first to last (positions from 0), added at the end.
    void recordsAdded(int first, int last);

private:
    /// Takes a query's result as the open data set, on its first record.
    void opened(std::shared_ptr<ResultSet> result);
    void requireOpen() const;
    void moveTo(int row);
    void notify();

    Database* m_database = nullptr;
    QString m_commandText;
    /// Records whose view changed: the current one kept where it can be, views told.
    void viewChanged(int currentRow);

    /// The connection openAside() made; declared before the result, which reads through it.
    std::unique_ptr<Database> m_ownConnection;
    std::shared_ptr<ResultSet> m_result;
    /// Made once per opening: the texts of a million values need no locale of their own.
    std::unique_ptr<ValueFormatter> m_formatter;
    RecordView m_view;
    int m_row = -1; ///< current row from 0, -1 when empty
    bool m_eof = true;
    bool m_bof = true;
    int m_disableCount = 0;
};
