/*
 * Runs a command on a database connection and keeps a cursor over the result. The cursor is a
 * position in a view, which maps it to a row of the result, so sorting and filtering reorder or
 * narrow the view while the result stays as it was read. Moves, sorts and filters settle the
 * position and the begin and end flags first and then signal, so a slot sees a finished state.
 * Reads check that the set is open and the field exists, and turn the position into a result row
 * before asking the result for a value.
 */
#include "DataSet.h"

#include "DataError.h"
#include "Database.h"
#include "QueryErrors.h"
#include "ResultSet.h"
#include "RunAside.h"
#include "ValueFormatter.h"
#include "ValueText.h"

#include <algorithm>
#include <cmath>

namespace {

DataError fieldNotFound(const QString& name)
{
    return DataError(QStringLiteral("Pole „%1“ sa nenašlo.").arg(name));
}

/// A whole number as a 64-bit integer; DataError where there is none (a damaged file's bytes can
/// make a date or a double of any size, converting which would be undefined).
qint64 wholeNumber(double value, const QString& name)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63, the first double a qint64 cannot hold
    // The limits are uneven on purpose: -2^63 is itself a valid qint64 and passes, while 2^63 is
    // one too many. NaN and the infinities are caught by isfinite, as NaN would pass both
    // comparisons.
    if (!std::isfinite(value) || value >= Limit || value < -Limit)
        throw DataError(QStringLiteral("Hodnota poľa „%1“ je mimo rozsahu celého čísla.").arg(name));
    return static_cast<qint64>(value);
}

// Gives the zero-based index as it was passed; valueAt counts records from 1 in its message.
DataError fieldOutOfRange(int field)
{
    return DataError(QStringLiteral("Pole číslo %1 v datasete neexistuje.").arg(field));
}

} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

// A result read through the former connection is closed before the change; setting the same
// connection again leaves the set open.
void DataSet::setConnection(Database* database)
{
    if (database != m_database)
        close();
    m_database = database;
}

// An open set keeps its result: the new text takes effect at the next open after a close.
void DataSet::setCommandText(const QString& sql)
{
    m_commandText = sql;
}

void DataSet::open()
{
    if (isOpen())
        return;
    if (!m_database)
        throw DataError(QStringLiteral("Dataset nemá nastavené pripojenie k databáze."));
    opened(m_database->execute(m_commandText));
}

// Runs the query on a worker thread over a second connection to the same file, so this thread's
// connection is not used by two threads at once. An already open set returns at once, without
// running meanwhile.
void DataSet::openAside(const std::function<void()>& meanwhile)
{
    if (isOpen())
        return;
    if (!m_database)
        throw DataError(QStringLiteral("Dataset nemá nastavené pripojenie k databáze."));
    // Path, text and counts are fetched before the worker starts, so it need not touch this
    // object's members.
    const QString path = m_database->path();
    const QString sql = m_commandText;
    // What the connection has counted already is not counted again on the new one.
    const std::shared_ptr<JetTableCounts> counts = m_database->tableCounts();
    // Declared before result, so that when an exception leaves this function the result is
    // destroyed before its connection, the order close() keeps too.
    std::unique_ptr<Database> own;
    std::shared_ptr<ResultSet> result;
    runAside(
        [&] {
            auto database = std::make_unique<Database>();
            try {
                database->open(path);
            } catch (const std::exception&) {
                // A failed second connection is no error yet: result stays null and the calling
                // thread falls back to open(). A failing query is not caught here; runAside
                // rethrows it, and the query is not tried again.
                return;
            }
            if (counts)
                database->takeTableCounts(*counts);
            result = database->execute(sql);
            result->readAheadAside(); // the connection is this data set's alone
            own = std::move(database);
        },
        meanwhile);
    if (!result) {
        open();
        return;
    }
    // In place before opened() emits its signals, as slots may read from the result at once.
    m_ownConnection = std::move(own);
    opened(std::move(result));
}

// Common end of open and openAside. A new view starts in the result's own order, with the first
// record current; with no records the position is -1 and both flags are set.
void DataSet::opened(std::shared_ptr<ResultSet> result)
{
    m_result = std::move(result);
    m_formatter = std::make_unique<ValueFormatter>();
    m_view = RecordView(m_result->rowCount());
    m_row = m_view.count() > 0 ? 0 : -1;
    m_eof = m_bof = m_row < 0;
    emit layoutChange();
    notify();
}

void DataSet::close()
{
    if (!isOpen())
        return;
    m_result.reset();
    m_view = RecordView();
    // After the result that was read through it. The user's own connection in m_database is left
    // alone.
    m_ownConnection.reset();
    m_row = -1;
    m_eof = m_bof = true;
    emit layoutChange();
}

void DataSet::requireOpen() const
{
    if (!isOpen())
        throw DataError(QStringLiteral("Operácia nie je povolená, keď je dataset zatvorený."));
}

// Signals raised while controls are disabled are dropped, not queued; enableControls makes up for
// them with a single one. layoutChange and the record signals do not pass through here and are not
// held back.
void DataSet::notify()
{
    if (m_disableCount == 0 && isOpen())
        emit dataChange();
}

// Does no range check: callers pass a position that exists in the view. Both flags are cleared
// even on the first or last record, since they tell of an attempt to go past an end.
void DataSet::moveTo(int row)
{
    m_row = row;
    m_eof = m_bof = false;
    notify();
}

void DataSet::first()
{
    requireOpen();
    if (m_view.count() == 0) {
        m_eof = m_bof = true;
        notify();
        return;
    }
    moveTo(0);
}

void DataSet::last()
{
    requireOpen();
    if (m_view.count() == 0) {
        m_eof = m_bof = true;
        notify();
        return;
    }
    moveTo(m_view.count() - 1);
}

// At the last record the position stays and the end flag is set. With 3 records, the third call
// from position 0 leaves it at 2 with m_eof true, so a loop until the end sees each record once.
void DataSet::next()
{
    requireOpen();
    if (m_row >= 0 && m_row + 1 < m_view.count()) {
        moveTo(m_row + 1);
        return;
    }
    m_eof = true;
    if (m_row < 0)
        m_bof = true;
    notify();
}

void DataSet::prior()
{
    requireOpen();
    if (m_row > 0) {
        moveTo(m_row - 1);
        return;
    }
    m_bof = true;
    if (m_row < 0)
        m_eof = true;
    notify();
}

int DataSet::recordCount() const
{
    requireOpen();
    return m_view.count();
}

// Counted from 1; an empty view gives -1, not 0.
int DataSet::recNo() const
{
    requireOpen();
    return m_row < 0 ? -1 : m_row + 1;
}

void DataSet::setRecNo(int recNo)
{
    requireOpen();
    // An empty view must leave here: std::clamp is undefined when its upper bound is below the
    // lower one. With 10 records, 0 goes to the first and 25 to the tenth.
    const int count = m_view.count();
    if (count == 0)
        return;
    moveTo(std::clamp(recNo, 1, count) - 1);
}

int DataSet::fieldCount() const
{
    return isOpen() ? m_result->fieldCount() : 0;
}

// The reference leads into the result's field list, so it is not to be kept past close().
const FieldDef& DataSet::fieldDef(int field) const
{
    requireOpen();
    if (field < 0 || field >= m_result->fieldCount())
        throw fieldOutOfRange(field);
    return m_result->fields()[std::size_t(field)];
}

// Where several columns share a name, as a join can give, the first one is found.
int DataSet::fieldIndex(const QString& name) const
{
    requireOpen();
    const auto& fields = m_result->fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Value DataSet::value(int field) const
{
    // Called for its checks alone: it throws for a closed set or a field out of range.
    fieldDef(field);
    if (m_row < 0)
        return Value();
    return QueryErrors::guarded([&] { return m_result->value(m_view.row(m_row), field); });
}

QString DataSet::text(int field) const
{
    const Value v = value(field);
    return isNull(v) ? QString() : m_formatter->text(v, fieldDef(field));
}

QString DataSet::displayText(int field) const
{
    const Value v = value(field);
    return isNull(v) ? QString() : m_formatter->displayText(v, fieldDef(field));
}

QString DataSet::textByName(const QString& name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw fieldNotFound(name);
    return text(field);
}

qint64 DataSet::intByName(const QString& name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw fieldNotFound(name);
    const Value v = value(field);
    // Null reads as 0. Doubles and currency round halves away from zero (2.5 gives 3, and so does
    // a currency scaled to 25000), while a date drops its time of day: 45000.75 gives 45000.
    return std::visit(Overloaded{
                          [](std::monostate) -> qint64 { return 0; },
                          [](bool b) -> qint64 { return b ? -1 : 0; }, // Jet's True
                          [](qint64 i) { return i; },
                          [&](double d) { return wholeNumber(std::round(d), name); },
                          [](Currency c) { return qint64(std::llround(double(c.scaled) / 10000.0)); },
                          [&](OleDate d) { return wholeNumber(std::trunc(oleDateLinear(d)), name); },
                          [](const QString& s) {
                              bool ok = false;
                              // Strict, unlike the numbers above: empty text or "1.5" is an error.
                              const qint64 i = s.trimmed().toLongLong(&ok);
                              if (!ok)
                                  throw DataError(QStringLiteral("„%1“ nie je platné celé číslo.").arg(s));
                              return i;
                          },
                          [&](const QByteArray&) -> qint64 {
                              throw DataError(
                                  QStringLiteral("Pole „%1“ nemožno čítať ako celé číslo.").arg(name));
                          },
                      },
                      v);
}

bool DataSet::boolByName(const QString& name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw fieldNotFound(name);
    const Value v = value(field);
    // Declared to return bool, though it always throws, because std::visit needs the same return
    // type from each branch.
    const auto notLogical = [&]() -> bool {
        throw DataError(QStringLiteral("Pole „%1“ nemožno čítať ako logickú hodnotu.").arg(name));
    };
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](bool b) { return b; },
                          [](qint64 i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](Currency c) { return c.scaled != 0; },
                          [&](OleDate) { return notLogical(); },
                          [](const QString& s) {
                              const QString text = s.trimmed();
                              if (text.isEmpty())
                                  return false;
                              // The first letter decides, in either case: "yes" is true, "nie" is
                              // false, "1" is an error. Empty text has already been taken as
                              // false.
                              const QChar c = text.at(0).toUpper();
                              if (c == QLatin1Char('T') || c == QLatin1Char('Y'))
                                  return true;
                              if (c == QLatin1Char('F') || c == QLatin1Char('N'))
                                  return false;
                              throw DataError(
                                  QStringLiteral("„%1“ nie je platná logická hodnota.").arg(text));
                          },
                          [&](const QByteArray&) { return notLogical(); },
                      },
                      v);
}

// Takes a position in the view, independent of the current record, which it does not move.
Value DataSet::valueAt(int row, int field) const
{
    fieldDef(field);
    if (row < 0 || row >= m_view.count())
        throw DataError(QStringLiteral("Záznam číslo %1 v datasete neexistuje.").arg(row + 1));
    return QueryErrors::guarded([&] { return m_result->value(m_view.row(row), field); });
}

QString DataSet::textAt(int row, int field) const
{
    const Value v = valueAt(row, field);
    return isNull(v) ? QString() : m_formatter->text(v, fieldDef(field));
}

QString DataSet::displayTextAt(int row, int field) const
{
    const Value v = valueAt(row, field);
    return isNull(v) ? QString() : m_formatter->displayText(v, fieldDef(field));
}

QString DataSet::displayCharacters(int field) const
{
    requireOpen();
    return m_formatter->displayCharacters(fieldDef(field));
}

void DataSet::readTexts(int first, int end, std::span<const int> fields, TextForm form, std::size_t shortest,
                        const RecordTextVisitor& visit) const
{
    requireOpen();
    // Checked before the range, so a bad field throws even where there is nothing to read, and
    // before the first visit.
    for (const int field : fields)
        fieldDef(field);
    first = std::max(first, 0);
    end = std::min(end, m_view.count());
    if (first >= end)
        return;
    // Without sort and filter a view position is the result's row number, so the result can read
    // the whole range itself.
    if (m_view.sortField() < 0 && m_view.filterText().isEmpty()) {
        QueryErrors::guarded(
            [&] { m_result->readTexts(first, end, fields, form, *m_formatter, shortest, visit); });
        return;
    }
    // Sorted or filtered: the records are where the view puts them, read one by one.
    std::vector<QString> texts(fields.size());
    // The views point into texts, which the next record overwrites: a visitor that keeps a text
    // must copy it.
    std::vector<QStringView> views(fields.size());
    for (int position = first; position < end; ++position) {
        for (std::size_t k = 0; k < fields.size(); ++k) {
            texts[k] =
                form == TextForm::Value ? textAt(position, fields[k]) : displayTextAt(position, fields[k]);
            views[k] = texts[k];
        }
        if (!visit(position, views))
            return;
    }
}

// Does not throw: a closed set, an unknown field or an empty range answers true, as does a sorted
// or filtered view, which readTexts does not read through the result's range reader.
bool DataSet::textsReady(int first, int end, std::span<const int> fields, TextForm form) const
{
    if (!isOpen() || m_view.sortField() >= 0 || !m_view.filterText().isEmpty())
        return true;
    if (std::any_of(fields.begin(), fields.end(),
                    [&](int field) { return field < 0 || field >= m_result->fieldCount(); }))
        return true;
    first = std::max(first, 0);
    end = std::min(end, m_view.count());
    return first >= end || m_result->textsReady(first, end, fields, form, *m_formatter);
}

void DataSet::setSort(int field, bool descending)
{
    requireOpen();
    // Only the upper end is checked: a negative field goes on to the view, where a negative sort
    // field stands for no sorting.
    if (field >= m_result->fieldCount())
        throw fieldOutOfRange(field);
    // Remembered as a result row, since positions change with the order: row 7 at position 0 may
    // be at position 3 after the sort, and the cursor follows it there.
    const int current = m_row >= 0 ? m_view.row(m_row) : -1;
    m_view.sort(*m_result, field, descending);
    viewChanged(current);
}

void DataSet::setFilter(const QString& text)
{
    requireOpen();
    const int current = m_row >= 0 ? m_view.row(m_row) : -1;
    m_view.setFilter(text);
    // With a filter the first match is current, as the user looks for it; without one the record
    // the user was on stays.
    viewChanged(m_view.filterText().isEmpty() ? current : -1);
}

// Takes a result row, or -1 for none. A row no longer in the view gives way to the first record,
// and an empty view to position -1.
void DataSet::viewChanged(int currentRow)
{
    const int position = currentRow >= 0 ? m_view.position(currentRow) : -1;
    m_row = position >= 0 ? position : (m_view.count() > 0 ? 0 : -1);
    m_eof = m_bof = m_row < 0;
    emit recordsChanged();
    notify();
}

bool DataSet::searchFilter(int milliseconds)
{
    if (!filtering())
        return true;
    const ValueFormatter formatter; // the display texts of the user's locale, as the views show them
    const int before = m_view.count();
    // Searches for about one slice of time and adds what it finds. The cast comes first because an
    // int product would overflow from 2148 ms on.
    m_view.search(*m_result, formatter, qint64(milliseconds) * 1000000);
    const int after = m_view.count();
    if (after > before) {
        // New matches go to the end of the view: growing from 40 to 55 records reports 40 to 54.
        // The current position therefore stays valid, and only an empty view needs a new one.
        emit recordsAdded(before, after - 1);
        if (m_row < 0) {
            m_row = 0;
            m_eof = m_bof = false;
        }
        // The number of records changed: the views' counters follow.
        notify();
    }
    return !m_view.searching();
}

// Blocks until the search is over, yet recordsAdded still comes after each one-second slice that
// found something.
void DataSet::completeFilter()
{
    while (!searchFilter(1000)) {
    }
}

// A position in the view, not a record: after a sort or a new filter the same bookmark may lead to
// another record.
DataSet::Bookmark DataSet::bookmark() const
{
    requireOpen();
    return m_row;
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    requireOpen();
    // An empty set hands out -1 as its bookmark, so going back to it is accepted and does nothing.
    if (bookmark == -1 && m_view.count() == 0)
        return;
    if (bookmark < 0 || bookmark >= m_view.count())
        throw DataError(QStringLiteral("Záznam sa nenašiel."));
    moveTo(bookmark);
}

void DataSet::freeBookmark(Bookmark)
{
    // Bookmarks are row positions: nothing to release.
}

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // Calls nest, two disables needing two enables. A surplus enable is ignored, as a negative
    // count would keep notify() silent.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        notify();
}
