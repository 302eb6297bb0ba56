// Data sets as the overview, the browser and the writers use them: opening, moving and its
// flags, reading fields, bookmarks, notifications to attached views, and closed data sets.

#include "DataSet.h"
#include "DataSource.h"
#include "Database.h"
#include "FieldType.h"
#include "JetFile.h"
#include "QueryEngine.h"
#include "ResultRows.h"
#include "Slices.h"
#include "TestQueryFixture.h"
#include "ValueFormatter.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString DamagedPage = u"Stránka 7 súboru je poškodená."_s;
constexpr std::uint32_t NoRow = 0xFFFFFFFF;

/// One of the readings a FailingTable reads in parts with: fails as the table does.
class FailingPart : public JetTablePart
{
public:
    FailingPart(std::unique_ptr<JetTablePart> inner, const std::atomic<std::uint32_t>& failing)
        : m_inner(std::move(inner)), m_failing(failing)
    {}

    void scan(std::size_t first, std::size_t end, std::span<const int> columns,
              const JetScanVisitor& visit) override
    {
        const std::uint32_t failing = m_failing.load();
        if (failing != NoRow && failing >= first && failing < end)
            throw DataError(DamagedPage);
        m_inner->scan(first, end, columns, visit);
    }
    void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) override
    {
        if (std::find(rows.begin(), rows.end(), m_failing.load()) != rows.end())
            throw DataError(DamagedPage);
        m_inner->readRows(rows, visit);
    }
    void countReads() override { m_inner->countReads(); }

private:
    std::unique_ptr<JetTablePart> m_inner;
    const std::atomic<std::uint32_t>& m_failing;
};

/// A stored table whose reading of rows fails, as a damaged page does, while one row is asked
/// for among them, in one reading or in parts; everything else goes to the real table.
class FailingTable : public JetTable
{
public:
    explicit FailingTable(JetTable& inner) : m_inner(inner) {}

    void failOn(std::uint32_t row) { m_failing.store(row); }
    void heal() { m_failing.store(NoRow); }

    const QString& name() const override { return m_inner.name(); }
    const std::vector<JetColumn>& columns() const override { return m_inner.columns(); }
    int columnIndex(const QString& name) const override { return m_inner.columnIndex(name); }
    std::size_t rowCount() override { return m_inner.rowCount(); }
    std::size_t rowCountHint() const override { return m_inner.rowCountHint(); }
    std::size_t storedRowCount() const override { return m_inner.storedRowCount(); }
    TableCheck check() override { return m_inner.check(); }
    Value value(std::size_t row, int column) override { return m_inner.value(row, column); }
    void scan(std::span<const int> columns, const JetScanVisitor& visit) override
    {
        if (m_failing.load() != NoRow)
            throw DataError(DamagedPage);
        m_inner.scan(columns, visit);
    }
    std::vector<std::unique_ptr<JetTablePart>> readInParts(int most) override
    {
        std::vector<std::unique_ptr<JetTablePart>> parts = m_inner.readInParts(most);
        for (std::unique_ptr<JetTablePart>& part : parts)
            part = std::make_unique<FailingPart>(std::move(part), m_failing);
        return parts;
    }
    void readRows(std::size_t first, std::size_t end, const JetRowVisitor& visit) override
    {
        m_inner.readRows(first, end, visit);
    }
    void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) override
    {
        if (std::find(rows.begin(), rows.end(), m_failing.load()) != rows.end())
            throw DataError(DamagedPage);
        m_inner.readRows(rows, visit);
    }
    std::size_t nextPageRow(std::size_t row) override { return m_inner.nextPageRow(row); }
    void beginOutOfOrderReads() override { m_inner.beginOutOfOrderReads(); }
    void endOutOfOrderReads() override { m_inner.endOutOfOrderReads(); }

private:
    JetTable& m_inner;
    std::atomic<std::uint32_t> m_failing = NoRow;
};

/// A file whose tables are FailingTables.
class FailingFile : public JetFile
{
public:
    explicit FailingFile(std::unique_ptr<JetFile> inner) : m_inner(std::move(inner)) {}

    FailingTable& table() { return *m_tables.front(); }
    const std::vector<JetObject>& objects() const override { return m_inner->objects(); }
    JetTable* table(const QString& name) override
    {
        JetTable* inner = m_inner->table(name);
        if (!inner)
            return nullptr;
        if (m_tables.empty())
            m_tables.push_back(std::make_unique<FailingTable>(*inner));
        return m_tables.front().get();
    }
    QString querySql(const QString& name) override { return m_inner->querySql(name); }

private:
    std::unique_ptr<JetFile> m_inner;
    std::vector<std::unique_ptr<FailingTable>> m_tables;
};

} // namespace

namespace {

/// The notifications of a data set in the order they came.
class Events : public QObject
{
public:
    explicit Events(DataSet* ds)
    {
        connect(ds, &DataSet::dataChange, this, [this] { list.append(QStringLiteral("data")); });
        connect(ds, &DataSet::layoutChange, this, [this] { list.append(QStringLiteral("layout")); });
    }
    QStringList list;
};

const QString Closed = QStringLiteral("Operácia nie je povolená, keď je dataset zatvorený.");

/// Writes mdbgen's demo database of `rows` appliances into `dir`; its path, empty when mdbgen failed.
QString writeDemo(const QTemporaryDir& dir, int rows, int seed)
{
    const QString path = dir.filePath(u"demo-%1-%2.mdb"_s.arg(rows).arg(seed));
    const int status = QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                         {u"--demo"_s, path, u"--rows"_s, QString::number(rows), u"--seed"_s,
                                          QString::number(seed), u"--today"_s, u"2024-01-15"_s});
    return status == 0 ? path : QString();
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private:
    Database m_db;

    void openOn(DataSet& ds, const QString& table)
    {
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT * FROM ") + table);
        ds.open();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        testfixture::open(m_db, QStringLiteral("dataset_records"));
    }

    void openMakesFirstRecordCurrent()
    {
        DataSet ds;
        Events events(&ds);
        openOn(ds, QStringLiteral("Zaznamy"));
        QVERIFY(ds.isOpen());
        QCOMPARE(events.list, QStringList({u"layout"_s, u"data"_s}));
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(!ds.eof());
        QVERIFY(!ds.bof());
        QCOMPARE(ds.commandType(), DataSet::CommandType::Text);
        QCOMPARE(ds.commandText(), QStringLiteral("SELECT * FROM Zaznamy"));
        // Opening an open data set changes nothing.
        ds.next();
        events.list.clear();
        ds.open();
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(events.list.isEmpty());
    }

    void moves_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<bool>("eof");
        QTest::addColumn<bool>("bof");
        const QString t = QStringLiteral("Zaznamy");
        const QString e = QStringLiteral("Prazdna");
        QTest::newRow("next") << t << QStringList{u"next"_s} << 2 << false << false;
        QTest::newRow("to the last") << t << QStringList{u"next"_s, u"next"_s} << 3 << false << false;
        QTest::newRow("past the last sets eof and stays")
            << t << QStringList{u"next"_s, u"next"_s, u"next"_s} << 3 << true << false;
        QTest::newRow("a move back clears eof")
            << t << QStringList{u"next"_s, u"next"_s, u"next"_s, u"prior"_s} << 2 << false << false;
        QTest::newRow("last clears eof")
            << t << QStringList{u"last"_s, u"next"_s, u"last"_s} << 3 << false << false;
        QTest::newRow("before the first sets bof and stays")
            << t << QStringList{u"prior"_s} << 1 << false << true;
        QTest::newRow("a move on clears bof")
            << t << QStringList{u"prior"_s, u"next"_s} << 2 << false << false;
        QTest::newRow("first clears bof") << t << QStringList{u"prior"_s, u"first"_s} << 1 << false << false;
        QTest::newRow("last") << t << QStringList{u"last"_s} << 3 << false << false;
        QTest::newRow("first after eof")
            << t << QStringList{u"last"_s, u"next"_s, u"first"_s} << 1 << false << false;
        QTest::newRow("record number") << t << QStringList{u"recno 2"_s} << 2 << false << false;
        QTest::newRow("record number clamped above")
            << t << QStringList{u"recno 99"_s} << 3 << false << false;
        QTest::newRow("record number clamped below")
            << t << QStringList{u"last"_s, u"recno 0"_s} << 1 << false << false;
        QTest::newRow("empty: open") << e << QStringList{} << -1 << true << true;
        QTest::newRow("empty: next") << e << QStringList{u"next"_s} << -1 << true << true;
        QTest::newRow("empty: prior") << e << QStringList{u"prior"_s} << -1 << true << true;
        QTest::newRow("empty: first") << e << QStringList{u"first"_s} << -1 << true << true;
        QTest::newRow("empty: last") << e << QStringList{u"last"_s} << -1 << true << true;
    }
    void moves()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, moves);
        QFETCH(int, recNo);
        QFETCH(bool, eof);
        QFETCH(bool, bof);
        DataSet ds;
        openOn(ds, table);
        Events events(&ds);
        for (const QString& move : moves) {
            if (move == u"next")
                ds.next();
            else if (move == u"prior")
                ds.prior();
            else if (move == u"first")
                ds.first();
            else if (move == u"last")
                ds.last();
            else if (move.startsWith(u"recno "))
                ds.setRecNo(move.mid(6).toInt());
        }
        QCOMPARE(ds.recNo(), recNo);
        QCOMPARE(ds.eof(), eof);
        QCOMPARE(ds.bof(), bof);
        // Views hear of every move, also one that finds no further record.
        QCOMPARE(events.list.size(), moves.size());
        QVERIFY(!events.list.contains(QStringLiteral("layout")));
    }

    void fields()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        QCOMPARE(ds.fieldCount(), 11);
        const QList<std::pair<FieldType, int>> types = {
            {FieldType::AutoInc, 0},  {FieldType::WideString, 30}, {FieldType::Boolean, 0},
            {FieldType::Integer, 0},  {FieldType::BCD, 4},         {FieldType::DateTime, 0},
            {FieldType::WideMemo, 0}, {FieldType::Float, 0},       {FieldType::Float, 0},
            {FieldType::Smallint, 0}, {FieldType::Word, 0},
        };
        for (int i = 0; i < ds.fieldCount(); ++i) {
            QCOMPARE(ds.fieldDef(i).type, types.at(i).first);
            QCOMPARE(ds.fieldDef(i).size, types.at(i).second);
        }
        QCOMPARE(ds.fieldIndex(QStringLiteral("POCET")), 3);
        QCOMPARE(ds.fieldIndex(QStringLiteral("Chyba")), -1);
    }

    void texts_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("first") << 1 << QStringList{u"1"_s,
                                                   u"Prvý"_s,
                                                   u"True"_s,
                                                   u"10"_s,
                                                   u"1234,5"_s,
                                                   u"5. 3. 2024 14:30:15"_s,
                                                   u"riadok1\r\nriadok2"_s,
                                                   u"0,1"_s,
                                                   u"0,1"_s,
                                                   u"-5"_s,
                                                   u"200"_s};
        QTest::newRow("second") << 2 << QStringList{u"2"_s,       u"Druhý"_s,      u"False"_s, u"-3"_s,
                                                    u"-0,0001"_s, u"6. 3. 2024"_s, u""_s,      u"2,5"_s,
                                                    u"1E20"_s,    u"7"_s,          u"0"_s};
        QTest::newRow("NULLs") << 3 << QStringList{u"3"_s, u"Tretí"_s, u"True"_s, u""_s, u""_s, u""_s,
                                                   u""_s,  u""_s,      u""_s,     u""_s, u""_s};
    }
    void texts()
    {
        QFETCH(int, recNo);
        QFETCH(QStringList, texts);
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        ds.setRecNo(recNo);
        for (int i = 0; i < ds.fieldCount(); ++i) {
            QCOMPARE(ds.text(i), texts.at(i));
            QCOMPARE(ds.textAt(recNo - 1, i), texts.at(i));
            if (ds.fieldDef(i).type != FieldType::BCD)
                QCOMPARE(ds.displayText(i), texts.at(i));
        }
    }

    void currencyDisplayText()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        const int suma = ds.fieldIndex(QStringLiteral("Suma"));
        QCOMPARE(ds.displayText(suma), QStringLiteral("1\u00a0234,50\u00a0€"));
        QCOMPARE(ds.displayTextAt(1, suma), QStringLiteral("-0,00\u00a0€"));
        QCOMPARE(ds.displayTextAt(2, suma), QString());
    }

    void byName()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        QCOMPARE(ds.textByName(QStringLiteral("nazov")), QStringLiteral("Prvý"));
        QCOMPARE(ds.intByName(QStringLiteral("Pocet")), 10);
        QCOMPARE(ds.boolByName(QStringLiteral("Aktivny")), true);
        ds.next();
        QCOMPARE(ds.intByName(QStringLiteral("Pocet")), -3);
        QCOMPARE(ds.boolByName(QStringLiteral("Aktivny")), false);
        ds.next();
        QCOMPARE(ds.intByName(QStringLiteral("Pocet")), 0);
        QCOMPARE(ds.boolByName(QStringLiteral("Pocet")), false);
        for (auto read : {+[](DataSet& d) { d.textByName(QStringLiteral("Chyba")); },
                          +[](DataSet& d) { d.intByName(QStringLiteral("Chyba")); },
                          +[](DataSet& d) { d.boolByName(QStringLiteral("Chyba")); }}) {
            const QString error = testfixture::errorOf([&] { read(ds); });
            QVERIFY2(error.contains(QStringLiteral("„Chyba“")), qPrintable(error));
        }
    }

    void emptyDataSetReadsNull()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Prazdna"));
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.fieldCount(), 4);
        QVERIFY(isNull(ds.value(0)));
        QCOMPARE(ds.text(1), QString());
        QCOMPARE(ds.displayText(1), QString());
        QCOMPARE(ds.textByName(QStringLiteral("Nazov")), QString());
        QCOMPARE(ds.intByName(QStringLiteral("Pocet")), 0);
        QCOMPARE(ds.boolByName(QStringLiteral("Aktivny")), false);
    }

    void randomAccessDoesNotMove()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        Events events(&ds);
        QCOMPARE(ds.textAt(2, 1), QStringLiteral("Tretí"));
        QCOMPARE(std::get<qint64>(ds.valueAt(1, 3)), -3);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(events.list.isEmpty());
        QVERIFY(!testfixture::errorOf([&] { ds.valueAt(3, 0); }).isEmpty());
        QVERIFY(!testfixture::errorOf([&] { ds.valueAt(0, 11); }).isEmpty());
        QVERIFY(!testfixture::errorOf([&] { ds.text(-1); }).isEmpty());
    }

    void bookmarks()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        ds.setRecNo(2);
        const DataSet::Bookmark mark = ds.bookmark();
        ds.last();
        ds.next();
        QVERIFY(ds.eof());
        ds.gotoBookmark(mark);
        ds.freeBookmark(mark);
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(!ds.eof());
        QCOMPARE(ds.textByName(QStringLiteral("Nazov")), QStringLiteral("Druhý"));
        QVERIFY(!testfixture::errorOf([&] { ds.gotoBookmark(7); }).isEmpty());
        QCOMPARE(ds.recNo(), 2);

        DataSet empty;
        openOn(empty, QStringLiteral("Prazdna"));
        const DataSet::Bookmark none = empty.bookmark();
        empty.gotoBookmark(none);
        empty.freeBookmark(none);
        QCOMPARE(empty.recNo(), -1);
    }

    // A writer's walk: views are suspended, see nothing of it, and one change at the end.
    void suspendedWalk()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        ds.setRecNo(2);
        DataSource source;
        source.setDataSet(&ds);
        QSignalSpy relayed(&source, &DataSource::dataChange);
        Events events(&ds);

        ds.disableControls();
        ds.disableControls();
        QVERIFY(ds.controlsDisabled());
        const DataSet::Bookmark mark = ds.bookmark();
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next())
            names.append(ds.textByName(QStringLiteral("Nazov")));
        ds.gotoBookmark(mark);
        ds.freeBookmark(mark);
        ds.enableControls();
        QVERIFY(events.list.isEmpty());
        ds.enableControls();
        QVERIFY(!ds.controlsDisabled());

        QCOMPARE(names, QStringList({u"Prvý"_s, u"Druhý"_s, u"Tretí"_s}));
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(events.list, QStringList{u"data"_s});
        QCOMPARE(relayed.count(), 1);
        // More enables than disables change nothing.
        ds.enableControls();
        QCOMPARE(events.list.size(), 1);
    }

    void enableOnClosedDataSetIsQuiet()
    {
        DataSet ds;
        Events events(&ds);
        ds.disableControls();
        ds.enableControls();
        QVERIFY(events.list.isEmpty());
    }

    void closedDataSet()
    {
        DataSet ds;
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT * FROM Zaznamy"));
        Events events(&ds);
        ds.close();
        QVERIFY(!ds.isOpen());
        QCOMPARE(ds.fieldCount(), 0);
        QCOMPARE(ds.commandText(), QStringLiteral("SELECT * FROM Zaznamy"));
        QVERIFY(events.list.isEmpty());

        const std::vector<std::pair<const char*, std::function<void()>>> operations = {
            {"first", [&] { ds.first(); }},
            {"next", [&] { ds.next(); }},
            {"prior", [&] { ds.prior(); }},
            {"last", [&] { ds.last(); }},
            {"recordCount", [&] { ds.recordCount(); }},
            {"recNo", [&] { ds.recNo(); }},
            {"setRecNo", [&] { ds.setRecNo(1); }},
            {"fieldDef", [&] { ds.fieldDef(0); }},
            {"fieldIndex", [&] { ds.fieldIndex(QStringLiteral("Id")); }},
            {"value", [&] { ds.value(0); }},
            {"text", [&] { ds.text(0); }},
            {"displayText", [&] { ds.displayText(0); }},
            {"textByName", [&] { ds.textByName(QStringLiteral("Id")); }},
            {"intByName", [&] { ds.intByName(QStringLiteral("Id")); }},
            {"boolByName", [&] { ds.boolByName(QStringLiteral("Id")); }},
            {"valueAt", [&] { ds.valueAt(0, 0); }},
            {"textAt", [&] { ds.textAt(0, 0); }},
            {"bookmark", [&] { ds.bookmark(); }},
            {"gotoBookmark", [&] { ds.gotoBookmark(0); }},
        };
        for (const auto& [name, operation] : operations)
            QVERIFY2(testfixture::errorOf(operation) == Closed, name);
        QVERIFY(events.list.isEmpty());
    }

    void closeNotifiesLayoutOnly()
    {
        DataSet ds;
        openOn(ds, QStringLiteral("Zaznamy"));
        Events events(&ds);
        ds.close();
        QCOMPARE(events.list, QStringList{u"layout"_s});
        QCOMPARE(ds.fieldCount(), 0);
        QCOMPARE(testfixture::errorOf([&] { ds.recNo(); }), Closed);
        ds.close();
        QCOMPARE(events.list.size(), 1);
    }

    void failedOpenStaysClosed()
    {
        DataSet ds;
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT * FROM Chyba"));
        Events events(&ds);
        QVERIFY(testfixture::errorOf([&] { ds.open(); }).contains(QStringLiteral("„Chyba“")));
        QVERIFY(!ds.isOpen());
        QVERIFY(events.list.isEmpty());

        DataSet unconnected;
        QVERIFY(!testfixture::errorOf([&] { unconnected.open(); }).isEmpty());
        QVERIFY(!unconnected.isOpen());
    }

    // The scratch data set's discipline: one data set, one query after another.
    void reusedForSeveralQueries()
    {
        DataSet ds;
        ds.setConnection(&m_db);
        ds.setCommandText(QStringLiteral("SELECT * FROM Zaznamy"));
        ds.open();
        QCOMPARE(ds.fieldCount(), 11);
        ds.close();
        ds.setCommandText(QStringLiteral("SELECT Count(Pocet) AS Celkem FROM Zaznamy"));
        ds.open();
        QCOMPARE(ds.fieldCount(), 1);
        QCOMPARE(ds.intByName(QStringLiteral("Celkem")), 2);
        ds.close();
        ds.setCommandText(QStringLiteral("SELECT * FROM Zaznamy WHERE Aktivny ORDER BY Id DESC"));
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.textByName(QStringLiteral("Nazov")), QStringLiteral("Tretí"));
        ds.close();
    }

    // Opened aside: the same records and notifications as open(), the same error, and the
    // thread's events run while the query does.
    void openedAside()
    {
        DataSet plain;
        plain.setConnection(&m_db);
        plain.setCommandText(QStringLiteral("SELECT * FROM Zaznamy WHERE Aktivny ORDER BY Id DESC"));
        plain.open();
        DataSet aside;
        aside.setConnection(&m_db);
        aside.setCommandText(plain.commandText());
        Events events(&aside);
        bool timerRan = false;
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        aside.openAside();
        QVERIFY(timerRan);
        QCOMPARE(events.list, QStringList({u"layout"_s, u"data"_s}));
        QCOMPARE(aside.recordCount(), plain.recordCount());
        for (int row = 0; row < plain.recordCount(); ++row)
            for (int field = 0; field < plain.fieldCount(); ++field)
                QCOMPARE(aside.textAt(row, field), plain.textAt(row, field));
        QCOMPARE(aside.connection(), &m_db);
        aside.close();
        QVERIFY(!aside.isOpen());

        aside.setCommandText(QStringLiteral("SELECT * FROM Chyba"));
        const QString error = testfixture::errorOf([&] { aside.openAside(); });
        QCOMPARE(error, testfixture::errorOf([&] {
                     plain.close();
                     plain.setCommandText(QStringLiteral("SELECT * FROM Chyba"));
                     plain.open();
                 }));
        QVERIFY(error.contains(QStringLiteral("„Chyba“")));
        QVERIFY(!aside.isOpen());
    }

    // Read in bulk in the file's order, the texts of every type (NULL, the extremes, currency in
    // both forms, Single and Double precision, dates before the epoch and at its limits) are
    // those read one value at a time, whatever fields are asked for in whatever order.
    void readTextsOfEveryType()
    {
        Database db;
        testfixture::open(db, u"jet_types"_s);
        DataSet ds;
        ds.setConnection(&db);
        ds.setCommandText(u"SELECT * FROM Typy"_s);
        ds.open();
        std::vector<int> fields;
        for (int f = ds.fieldCount() - 1; f >= 0; --f)
            fields.push_back(f);
        fields.push_back(fields.back());
        for (const TextForm form : {TextForm::Value, TextForm::Display}) {
            QStringList expected;
            for (int row = 0; row < ds.recordCount(); ++row)
                for (const int f : fields)
                    expected << (form == TextForm::Display ? ds.displayTextAt(row, f) : ds.textAt(row, f));
            QStringList read;
            ds.readTexts(0, ds.recordCount(), fields, form, [&](int, std::span<const QStringView> texts) {
                for (const QStringView text : texts)
                    read << text.toString();
                return true;
            });
            QCOMPARE(read, expected);
        }
    }

    // A sorted query's records lie all over the file: read in bulk (in batches, each read in the
    // order of the file's pages), their texts are those read one value at a time, in both forms,
    // whether read in one go or in steps, stopped early, or from another place.
    void readTextsOfSortedRecords_data()
    {
        QTest::addColumn<bool>("aside");
        QTest::addColumn<int>("budget");        // KiB
        QTest::addColumn<QString>("temporary"); // the temporary folder; empty: the usual one
        QTest::addColumn<int>("fileLimit");     // KiB a file may grow to; 0: as the system has it
        // Batches of about 300 records, as a million records' are of some 90,000.
        QTest::newRow("on the program's connection") << false << 64 << QString() << 0;
        // A connection of its own, as a report has: after the first batch, the texts of all the
        // records are read on threads into a temporary file, in buckets of a few hundred records.
        QTest::newRow("aside") << true << 64 << QString() << 0;
        // No temporary file to be had, or it cannot grow (a full disk): the batches are read
        // aside from the database.
        QTest::newRow("aside, no temporary folder") << true << 64 << u"/nonexistent/folder"_s << 0;
        QTest::newRow("aside, temporary file full") << true << 64 << QString() << 64;
        // One batch of thousands of records after the first, read aside in parts at once.
        QTest::newRow("aside, in parts") << true << 2048 << QString() << 0;
    }

    void readTextsOfSortedRecords()
    {
        QFETCH(bool, aside);
        QFETCH(int, budget);
        QFETCH(QString, temporary);
        QFETCH(int, fileLimit);
        ResultRows::setBatchBudget(std::size_t(budget) << 10);
        const auto usualBudget = qScopeGuard([] { ResultRows::setBatchBudget(0); });
        QTemporaryDir dir;
        const QByteArray usualTemporary = qgetenv("TMPDIR");
        const auto usualFolder = qScopeGuard([&] {
            if (usualTemporary.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", usualTemporary);
        });
        if (!temporary.isEmpty())
            qputenv("TMPDIR", temporary.toLocal8Bit());
        const QString path = writeDemo(dir, 9000, 4);
        QVERIFY(!path.isEmpty());
        Database db;
        db.open(path);
        db.resetPageReads();
        DataSet ds;
        ds.setConnection(&db);
        ds.setCommandText(u"SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"_s);
        if (aside)
            ds.openAside();
        else
            ds.open();
        QCOMPARE(ds.readingConnection() != &db, aside);
        const int rows = ds.recordCount();
        QCOMPARE(rows, 9000);
        // The sort's scan is the table's first reading: it counts the rows in the same pass.
        QVERIFY(ds.readingConnection()->pageReads().pages > 100);
        QCOMPARE(ds.readingConnection()->pageReads().most, 1);
        std::vector<int> fields;
        for (int f = ds.fieldCount() - 1; f >= 0; --f)
            fields.push_back(f);
        // A file that cannot grow beyond the limit: writing more fails (EFBIG) instead of
        // ending the program.
        rlimit usualLimit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &usualLimit), 0);
        const auto usualSignal = std::signal(SIGXFSZ, fileLimit > 0 ? SIG_IGN : SIG_DFL);
        const auto noLimit = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &usualLimit);
            std::signal(SIGXFSZ, usualSignal);
        });
        if (fileLimit > 0) {
            const rlimit limit{rlim_t(fileLimit) << 10, usualLimit.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }

        for (const TextForm form : {TextForm::Display, TextForm::Value}) {
            QStringList expected;
            for (int row = 0; row < rows; ++row)
                for (const int f : fields)
                    expected << (form == TextForm::Display ? ds.displayTextAt(row, f) : ds.textAt(row, f));

            QStringList read;
            int next = 0;
            const auto collect = [&](int row, std::span<const QStringView> texts) {
                if (row != next)
                    return false;
                ++next;
                for (const QStringView text : texts)
                    read << text.toString();
                return true;
            };
            // In one go, then in steps from the start, then from elsewhere and back.
            ds.readingConnection()->resetPageReads();
            ds.readTexts(0, rows, fields, form, collect);
            QCOMPARE(next, rows);
            QVERIFY(read == expected);
            if (aside && temporary.isEmpty() && fileLimit == 0 && form == TextForm::Display) {
                // Read aside, no page was read more than twice for the texts, however many
                // batches they came in.
                const int most = ds.readingConnection()->pageReads().most;
                QVERIFY2(most <= 2, qPrintable(QString::number(most)));
            }
            read.clear();
            next = 0;
            for (int first = 0; first < rows; first += 700) {
                // Records read ahead are ready before long, and those handed out stay ready.
                QTRY_VERIFY_WITH_TIMEOUT(ds.textsReady(first, first + 700, fields, form), 10000);
                ds.readTexts(first, first + 700, fields, form, collect);
                QVERIFY(ds.textsReady(first, first + 700, fields, form));
            }
            QCOMPARE(next, rows);
            QVERIFY(read == expected);
            if (aside) {
                // The first records again, as a preview's first page: read aside, they are still
                // at hand, and no page of the file is read for them.
                read.clear();
                next = 0;
                ds.readingConnection()->resetPageReads();
                ds.readTexts(0, 50, fields, form, collect);
                QCOMPARE(next, 50);
                QVERIFY(read == expected.mid(0, 50 * qsizetype(fields.size())));
                QCOMPARE(ds.readingConnection()->pageReads().pages, 0);
            }
            for (const int first : {8000, 5000, 100}) {
                read.clear();
                next = first;
                ds.readTexts(first, first + 50, fields, form, collect);
                QCOMPARE(next, first + 50);
                QVERIFY(read == expected.mid(qsizetype(first) * qsizetype(fields.size()),
                                             50 * qsizetype(fields.size())));
            }
            // Stopped by the visitor: nothing after the record that said so.
            int visited = 0;
            ds.readTexts(0, rows, fields, form, [&](int row, std::span<const QStringView>) {
                ++visited;
                return row < 4500;
            });
            QCOMPARE(visited, 4501);
        }
    }

    // A counted table's scan for a select runs in parts at once, each but the first on a thread
    // of its own: what the select gives is what one scan gives, the order of sorted rows
    // included, with conditions, kept texts, texts too many to keep, NULLs and memo keys.
    void selectsScannedInParts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("report's sort")
            << u"SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"_s;
        QTest::newRow("texts too many to keep")
            << u"SELECT Id, VyrobniCislo, Budova FROM TerminyMereni ORDER BY VyrobniCislo DESC"_s;
        QTest::newRow("condition and dates")
            << u"SELECT * FROM TerminyMereni WHERE Nazev LIKE '%ka%' ORDER BY DatumRevize, Id"_s;
        QTest::newRow("condition only") << u"SELECT Id, Poznamka FROM TerminyMereni WHERE CelkoveHodnoceni"_s;
        QTest::newRow("memo and NULL keys")
            << u"SELECT * FROM TerminyMereni ORDER BY Poznamka, KodRFID, Id"_s;
    }

    void selectsScannedInParts()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        const QString path = writeDemo(dir, 6000, 7);
        QVERIFY(!path.isEmpty());
        Database db;
        db.open(path);
        QCOMPARE(db.execute(u"SELECT Count(*) FROM TerminyMereni"_s)->value(0, 0), Value(qint64(6000)));
        const auto everything = [&] {
            const std::shared_ptr<ResultSet> result = db.execute(sql);
            QStringList texts;
            for (int row = 0; row < result->rowCount(); ++row)
                for (int field = 0; field < int(result->fields().size()); ++field)
                    texts.append(
                        fieldValueText(result->value(row, field), result->fields()[std::size_t(field)]));
            return std::pair(result->rowCount(), texts);
        };
        const auto oneScan = everything();
        QVERIFY(oneScan.first > 100);
        // Scanned in parts, joined and sorted in slices at once.
        QueryEngine::setPartedScanRows(1000);
        Slices::setLeastRows(500);
        const auto usual = qScopeGuard([] {
            QueryEngine::setPartedScanRows(0);
            Slices::setLeastRows(0);
        });
        db.resetPageReads();
        const auto inParts = everything();
        QCOMPARE(inParts.first, oneScan.first);
        QCOMPARE(inParts.second, oneScan.second);
        // The parts' own readers' pages are counted as the connection's.
        QVERIFY(db.pageReads().pages > 100);
    }

    // A scan in parts that fails in any of them fails as one scan does, with the file's own
    // message, and leaves the connection to read the table again once it can.
    void selectInPartsThatFails_data()
    {
        QTest::addColumn<int>("failingRow");
        QTest::newRow("in the first part") << 100;
        QTest::newRow("in the last part") << 5900;
    }

    void selectInPartsThatFails()
    {
        QFETCH(int, failingRow);
        QueryEngine::setPartedScanRows(1000);
        const auto usual = qScopeGuard([] { QueryEngine::setPartedScanRows(0); });
        QTemporaryDir dir;
        const QString path = writeDemo(dir, 6000, 7);
        QVERIFY(!path.isEmpty());
        auto owned = std::make_unique<FailingFile>(JetFile::open(path));
        FailingFile& file = *owned;
        Database db;
        db.open(std::move(owned), path);
        const QString sql = u"SELECT Id FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"_s;
        const QList<qint64> expected = testfixture::numbers(*db.execute(sql), 0);
        QCOMPARE(expected.size(), 6000);

        file.table().failOn(std::uint32_t(failingRow));
        QCOMPARE(testfixture::errorOf([&] { db.execute(sql); }), DamagedPage);
        file.table().heal();
        QCOMPARE(testfixture::numbers(*db.execute(sql), 0), expected);
    }

    // A second connection to the file (a report's, opened aside) takes over the counts of the
    // tables the first has counted, reading no page for them; once the file is written to, a
    // count made before is not taken, and the table is counted again.
    void countsTakenOverWhileTheFileIsUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Kontrolnik.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/browser_many.mdb"), path));
        const QString all = QStringLiteral("SELECT * FROM TerminyMereni");
        Database first;
        first.open(path);
        QCOMPARE(first.execute(all)->rowCount(), 5);

        std::shared_ptr<JetTableCounts> counts = first.tableCounts();
        QVERIFY(counts);
        Database second;
        second.open(path);
        second.takeTableCounts(*counts);
        second.resetPageReads();
        const std::shared_ptr<ResultSet> taken = second.execute(all);
        QCOMPARE(taken->rowCount(), 5);
        QCOMPARE(second.pageReads().pages, quint64(0));
        QCOMPARE(testfixture::numbers(*taken, 0), testfixture::numbers(*first.execute(all), 0));

        // Written over in place: the same file, other contents.
        QFile other(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/browser_one.mdb"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QFile target(path);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(target.write(other.readAll()) > 0);
        target.close();
        counts = first.tableCounts();
        QVERIFY(counts);
        Database third;
        third.open(path);
        third.takeTableCounts(*counts);
        third.resetPageReads();
        QCOMPARE(third.execute(all)->rowCount(), 1);
        QVERIFY(third.pageReads().pages > 0);
    }

    // A batch (or a spill) read ahead on other threads that fails: the records before it come out
    // as they are, the error comes when the reading reaches the batch (with the file's own
    // message), and once the file reads again every record does.
    void readAheadThatFails_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("budget");   // KiB
        QTest::addColumn<bool>("spilled"); // whether the texts after the first batch were spilled
        QTest::newRow("batches of a hundred records") << 3000 << 16 << true;
        QTest::newRow("batches of thousands, read in parts") << 9000 << 2048 << false;
    }

    void readAheadThatFails()
    {
        QFETCH(int, records);
        QFETCH(int, budget);
        QFETCH(bool, spilled);
        ResultRows::setBatchBudget(std::size_t(budget) << 10);
        const auto usualBudget = qScopeGuard([] { ResultRows::setBatchBudget(0); });
        QTemporaryDir dir;
        const QString path = writeDemo(dir, records, 6);
        QVERIFY(!path.isEmpty());
        auto owned = std::make_unique<FailingFile>(JetFile::open(path));
        FailingFile& file = *owned;
        Database db;
        db.open(std::move(owned), path);
        const QString query = u"SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"_s;
        const std::shared_ptr<ResultSet> result = db.execute(query);
        result->readAheadAside();
        auto& rows = dynamic_cast<ResultRows&>(*result);
        const ValueFormatter formatter;
        std::vector<int> fields;
        for (int f = 0; f < result->fieldCount(); ++f)
            fields.push_back(f);
        const int count = result->rowCount();
        QCOMPARE(count, records);

        QStringList expected;
        int read = 0;
        // The records from `start` on, `step` at a time, into `into`; `read` counts them.
        const auto readAll = [&](ResultSet& from, QStringList& into, int step, int start = 0) {
            read = start;
            for (int first = start; first < count; first += step) {
                from.readTexts(first, std::min(count, first + step), fields, TextForm::Display, formatter, 0,
                               [&](int row, std::span<const QStringView> texts) {
                                   if (row != read)
                                       return false;
                                   ++read;
                                   for (const QStringView text : texts)
                                       into << text.toString();
                                   return true;
                               });
            }
        };
        readAll(*result, expected, 100);
        QCOMPARE(read, count);

        // The same query again, to be read while a record fails.
        const std::shared_ptr<ResultSet> again = db.execute(query);
        again->readAheadAside();
        const int failingRow = 2000;
        file.table().failOn(std::uint32_t(rows.tableRow(failingRow)));
        if (spilled) {
            // Read again, the records come from the file up to the first batch's end, and from
            // the spill after it: the failing record is not read from the file.
            QStringList kept;
            read = 0;
            readAll(*result, kept, 100);
            QCOMPARE(read, count);
            QVERIFY(kept == expected);
            // The same where the reading comes to the spill from a record before it, not at the
            // start of a bucket.
            const int from = 100;
            kept.clear();
            readAll(*result, kept, count, from);
            QCOMPARE(read, count);
            QVERIFY(kept == expected.mid(qsizetype(from) * qsizetype(fields.size())));
        }

        QStringList before;
        read = 0;
        QString error;
        try {
            readAll(*again, before, 100);
        } catch (const DataError& e) {
            error = e.message();
        }
        QCOMPARE(error, DamagedPage);
        QVERIFY2(read > 1000 && read <= failingRow, qPrintable(QString::number(read)));
        QVERIFY(before == expected.mid(0, before.size()));

        file.table().heal();
        QStringList after;
        read = 0;
        readAll(*again, after, 100);
        QCOMPARE(read, count);
        QVERIFY(after == expected);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "TestDataSet.moc"
