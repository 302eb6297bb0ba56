/*
 * Exports tables to iCalendar files with ExportDoICS and checks the result in two ways: as events
 * read back by a Python script, and as raw bytes. The expected events come from the JSON spec,
 * which initTestCase() loads into m_rows and m_columns before the other tests run; expected()
 * groups those rows by due day. The time stamp and the identifier suffix are passed in, so the
 * output is the same on each run. A last test checks that a failed export leaves the folder as it
 * was.
 */
#include "Export1.h"
#include "ExportError.h"
#include "ExportTestSupport.h"
#include "IcsWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

using namespace Qt::StringLiterals;

// The calendar export read back by an independent parser (Python's icalendar, as calendar
// programs parse it) and compared with what the test database holds, read from its JSON spec.
class TestCalendarExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventsOfTheDatabase();
    void followsTheFilter();
    void contentLines();
    void summaryCounts_data();
    void summaryCounts();
    void withoutDueDates();

private:
    /// The events python3-icalendar reads from the file.
    QJsonObject parse(const QString& file);
    /// The events expected of the fixture's rows whose Id passes keep: day, summary, description.
    std::map<QString, std::pair<int, QStringList>> expected(const std::function<bool(int)>& keep) const;

    // Shared by the tests, so each one writes under a file name of its own.
    QTemporaryDir m_dir;
    // Rows are arrays of values without names; m_columns holds the column names in the same order
    // and gives the index of a value.
    QJsonArray m_rows;
    QStringList m_columns;
};

namespace {

const QString Fixture = QStringLiteral(KONTROLNIK_FIXTURE_DIR "/features_terminy.mdb");
const QDateTime Stamp(QDate(2024, 1, 31), QTime(9, 15, 30), Qt::UTC);

} // namespace

void TestCalendarExport::initTestCase()
{
    // Pins the default locale, so that locale-dependent texts do not vary with the machine.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QFile spec(QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/features_terminy.json"));
    QVERIFY(spec.open(QIODevice::ReadOnly));
    // Only the first table of the spec is read, so the table with the due dates has to stay first.
    const QJsonObject table = QJsonDocument::fromJson(spec.readAll())[u"tables"_s][0].toObject();
    for (const QJsonValue& column : table[u"columns"_s].toArray())
        m_columns << column[u"name"_s].toString();
    m_rows = table[u"rows"_s].toArray();
    // Guards against a spec that failed to parse: with no rows the expectations would be empty
    // too.
    QVERIFY(m_rows.size() > 10);
}

QJsonObject TestCalendarExport::parse(const QString& file)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/export/read_ics.py"), file});
    // A script that fails or takes longer than a minute gives an empty object. The caller then
    // finds no events and its size comparison fails, with the script's error output in the log.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::map<QString, std::pair<int, QStringList>>
TestCalendarExport::expected(const std::function<bool(int)>& keep) const
{
    // Turns a cell into text: null becomes an empty string, a string stays as it is, and a number
    // is written as an integer. Callers can therefore test for a missing value with isEmpty()
    // alone.
    const auto column = [&](const QJsonArray& row, const char* name) {
        const QJsonValue v = row[m_columns.indexOf(QLatin1String(name))];
        return v.isNull() ? QString() : v.isString() ? v.toString() : QString::number(v.toInt());
    };
    // The keys are ISO dates, whose alphabetical order is also their order in time, so walking the
    // map gives the days in the order the events should have.
    std::map<QString, std::pair<int, QStringList>> days;
    for (const QJsonValue& value : m_rows) {
        const QJsonArray row = value.toArray();
        const QString due = column(row, "TerminPristiRev");
        // Column 0 is the Id that keep decides on. Rows without a due date belong to no event.
        if (due.isEmpty() || !keep(row[0].toInt()))
            continue;
        // Empty columns leave no gap or stray comma. A full row gives "Vŕtačka, inv. č. INV-001,
        // budova A, miestnosť 101".
        QStringList parts;
        if (!column(row, "Nazev").isEmpty())
            parts << column(row, "Nazev");
        if (!column(row, "InventarniCislo").isEmpty())
            parts << u"inv. č. "_s + column(row, "InventarniCislo");
        if (!column(row, "Budova").isEmpty())
            parts << u"budova "_s + column(row, "Budova");
        if (!column(row, "Mistnost").isEmpty())
            parts << u"miestnosť "_s + column(row, "Mistnost");
        // The first ten characters are the date, so rows due at different times of one day share
        // an entry. A new entry starts with a count of 0.
        auto& day = days[due.left(10)];
        ++day.first;
        day.second << parts.join(u", "_s);
    }
    return days;
}

// One all-day event for each day with inspections due, in order of days; overdue days too.
void TestCalendarExport::eventsOfTheDatabase()
{
    OpenTable table(u"TerminyMereni"_s, Fixture);
    // Moves off the first record, so the check after the export can tell a restored position from
    // a reset one.
    table.dataSet().setRecNo(4);
    const QString file = m_dir.filePath(u"revizie.ics"_s);
    ExportDoICS(table.dataSet(), file, Stamp, u"a1b2c3"_s);
    QCOMPARE(table.dataSet().recNo(), 4);

    const QJsonObject calendar = parse(file);
    QCOMPARE(calendar[u"version"_s].toString(), u"2.0"_s);
    QVERIFY(!calendar[u"prodid"_s].toString().isEmpty());
    const QJsonArray events = calendar[u"events"_s].toArray();
    const auto days = expected([](int) { return true; });
    // Has to come before the loop, which advances day once per event without testing for the end
    // of the map.
    QCOMPARE(events.size(), qsizetype(days.size()));
    auto day = days.begin();
    QSet<QString> uids;
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        const QDate date = QDate::fromString(day->first, Qt::ISODate);
        QCOMPARE(event[u"start"_s].toString(), day->first);
        // The end date of an all-day event is exclusive, so an event on 2024-01-31 ends on
        // 2024-02-01.
        QCOMPARE(event[u"end"_s].toString(), date.addDays(1).toString(Qt::ISODate));
        QVERIFY(event[u"allDay"_s].toBool());
        QCOMPARE(event[u"summary"_s].toString(), IcsWriter::summary(day->second.first));
        QCOMPARE(event[u"description"_s].toString(), day->second.second.join(u'\n'));
        QCOMPARE(event[u"dtstamp"_s].toString(), u"2024-01-31T09:15:30+00:00"_s);
        // The identifier joins the day and the suffix passed to the export, as in
        // 20240131-a1b2c3@kontrolnik.
        QCOMPARE(event[u"uid"_s].toString(), date.toString(u"yyyyMMdd"_s) + u"-a1b2c3@kontrolnik"_s);
        uids.insert(event[u"uid"_s].toString());
        ++day;
    }
    // The set drops duplicates, so equal sizes mean that no two events share an identifier.
    QCOMPARE(uids.size(), events.size());
    // Three on the last day of January, in the table's order whatever their time of day.
    QVERIFY(days.count(u"2024-01-31"_s) && days.at(u"2024-01-31"_s).first == 3);
}

void TestCalendarExport::followsTheFilter()
{
    OpenTable table(u"TerminyMereni"_s, Fixture);
    table.dataSet().setFilter(u"kovac"_s);
    table.dataSet().completeFilter();
    const QString file = m_dir.filePath(u"kovac.ics"_s);
    ExportDoICS(table.dataSet(), file, Stamp, u"x"_s);
    const QJsonArray events = parse(file)[u"events"_s].toArray();
    // The Ids of the rows that the filter text is expected to leave. They are listed by hand, so a
    // change of the fixture's rows may need a change here.
    const auto days = expected([](int id) { return id == 1 || id == 4 || id == 8 || id == 12; });
    QCOMPARE(events.size(), qsizetype(days.size()));
    QStringList starts;
    for (const QJsonValue& event : events)
        starts << event[u"start"_s].toString();
    // The dates are also written out, so the check does not rest on expected() alone.
    QCOMPARE(starts, (QStringList{u"2024-01-30"_s, u"2024-02-28"_s, u"2024-03-01"_s, u"2024-07-15"_s}));
}

// Lines as RFC 5545 wants them: CR LF, at most 75 bytes, folded between characters, TEXT escaped.
void TestCalendarExport::contentLines()
{
    OpenTable table(u"TerminyMereni"_s, Fixture);
    const QString file = m_dir.filePath(u"riadky.ics"_s);
    ExportDoICS(table.dataSet(), file, Stamp, u"x"_s);
    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    // Equal counts mean that each line feed follows a carriage return.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    int folded = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        // Splitting at the line feed leaves the carriage return on the line; it does not count
        // towards the 75 bytes, but the leading space of a continuation line does.
        const QByteArray content = line.chopped(line.endsWith('\r') ? 1 : 0);
        QVERIFY2(content.size() <= 75, content.constData());
        // A fold never cuts a UTF-8 character: every line is valid UTF-8 by itself.
        QVERIFY2(QString::fromUtf8(content).toUtf8() == content, content.constData());
        folded += content.startsWith(' ') ? 1 : 0;
    }
    // Without a folded line in the fixture the length and UTF-8 checks would prove little about
    // folding.
    QVERIFY(folded > 0);
    QByteArray unfolded = bytes;
    // Undoes the folding, because a fold could fall inside one of the texts searched for below.
    unfolded.replace("\r\n ", "");
    // Commas, semicolons and backslashes of values are escaped; the event's own lines are not.
    QVERIFY(unfolded.contains("miestnosť 2\\; sklad\\\\pivnica"));
    QVERIFY(unfolded.contains("Vŕtačka\\, inv. č. INV-001\\, budova A\\, miestnosť 101"));
    // The leap day checks the exclusive end across a month boundary: 29 February ends on 1 March.
    QVERIFY(unfolded.contains("\r\nDTSTART;VALUE=DATE:20240229\r\nDTEND;VALUE=DATE:20240301\r\n"));
}

void TestCalendarExport::summaryCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    // Slovak has one form for 1, another for 2 to 4 and a third from 5 on. The rows cover both
    // ends of the middle range, and 22 shows that the last digit does not decide.
    QTest::newRow("one") << 1 << u"Revízia: 1 spotrebič"_s;
    QTest::newRow("two") << 2 << u"Revízia: 2 spotrebiče"_s;
    QTest::newRow("four") << 4 << u"Revízia: 4 spotrebiče"_s;
    QTest::newRow("five") << 5 << u"Revízia: 5 spotrebičov"_s;
    QTest::newRow("twenty-two") << 22 << u"Revízia: 22 spotrebičov"_s;
}

void TestCalendarExport::summaryCounts()
{
    QFETCH(int, count);
    QFETCH(QString, summary);
    QCOMPARE(IcsWriter::summary(count), summary);
}

// A table without due dates makes no calendar, and the file that was there stays.
void TestCalendarExport::withoutDueDates()
{
    OpenTable table(u"Priklad"_s);
    const QString file = m_dir.filePath(u"stary.ics"_s);
    // The folder is listed after the old file is written, so the later comparison shows a removed
    // file as well as a left-over temporary one.
    QVERIFY(writeFile(file, "old"));
    const QStringList before = folderEntries(m_dir.path());
    QString message;
    try {
        ExportDoICS(table.dataSet(), file, Stamp, u"x"_s);
    } catch (const ExportError& e) {
        // The message stays empty if nothing is thrown, and the check below then fails.
        message = e.message();
    }
    QVERIFY2(message.contains(u"TerminPristiRev"_s), qPrintable(message));
    QCOMPARE(readFile(file), QByteArray("old"));
    QCOMPARE(folderEntries(m_dir.path()), before);
}

QTEST_MAIN(TestCalendarExport)
#include "TestCalendarExport.moc"
