// The queries the program issues (the overview's readers and counters, the maker's details, the
// reports' and the browser's data sets) on small databases made for their edge cases. "Today" in
// query_terminy is 2024-03-05; one month later is 2024-04-05.

#include "DataSet.h"
#include "Database.h"
#include "FieldType.h"
#include "TestQueryFixture.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs fixed SQL texts against small fixture databases and compares rows, counts, field types and
// error messages with known answers. A slot ending in _data fills a table, and Qt Test then calls
// the slot of the same name once per row, which fetches its columns by name. iniValue and counts
// read through DataSet, while the other tests call Database directly. The expected values lean on
// one another: the counts, the id lists and the sort orders describe the same fixture rows, so a
// changed fixture row usually means changes in several tests.
class TestQueryStatements : public QObject
{
    Q_OBJECT

private:
    // The comparison is strict, so a row dated exactly at the limit's midnight is left out. A row
    // without a date fails the condition, and Count would skip its NULL as well. The date goes
    // between the # marks as year-month-day text.
    static QString q5(const QString& date)
    {
        return QStringLiteral(
                   "SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE TerminPristiRev < #%1#")
            .arg(date);
    }
    // Same condition as q5, but returning the rows, so the two must agree: for 2024-03-05 q5
    // counts 5 and this gives ids 1, 7, 9, 10 and 11.
    static QString q9(const QString& date)
    {
        return QStringLiteral("SELECT * FROM TerminyMereni WHERE TerminPristiRev < #%1#").arg(date);
    }

private slots:
    // Qt Test calls this once before the test slots, so the databases and data sets they create
    // already see the Slovak default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia)); }

    // Q1-Q3 through the read discipline: the first row's Hodnota, or empty text without a row.
    void iniValue_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The stored text has no spaces after the dots. A detour through a date value would come
        // back in the Slovak form "5. 3. 2024" and fail here.
        QTest::newRow("export date kept as stored") << "query_terminy"
                                                    << "DatumExportuDB"
                                                    << "5.3.2024 14:30";
        QTest::newRow("owner") << "query_terminy"
                               << "Firma"
                               << "Nemocnica Žilina";
        // The fixture holds this key as "NAZEV", as allKeysInOrder shows, so the row is found only
        // if the WHERE comparison ignores letter case.
        QTest::newRow("key stored in capitals") << "query_terminy"
                                                << "Nazev"
                                                << "Revízie s.r.o.";
        // With no matching row, reading the field by name has to give empty text instead of
        // raising an error.
        QTest::newRow("missing export date") << "query_empty"
                                             << "DatumExportuDB"
                                             << "";
        QTest::newRow("missing maker") << "query_empty"
                                       << "Nazev"
                                       << "";
        QTest::newRow("saved query as IniTable") << "query_saved"
                                                 << "Firma"
                                                 << "Uložená firma";
        QTest::newRow("saved query, key in small letters") << "query_saved"
                                                           << "Nazev"
                                                           << "Zhotoviteľ z dotazu";
    }
    void iniValue()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Database db;
        testfixture::open(db, fixture);
        DataSet ds;
        ds.setConnection(&db);
        ds.setCommandText(QStringLiteral("SELECT * FROM IniTable WHERE Klic = '%1'").arg(key));
        ds.open();
        QCOMPARE(ds.textByName(QStringLiteral("Hodnota")), expected);
        // An empty expected text also stands for "no row", so this table cannot describe a key
        // that exists with an empty value. The count of 1 for the other rows shows that a key does
        // not match twice.
        QCOMPARE(ds.recordCount(), expected.isEmpty() ? 0 : 1);
        ds.close();
    }

    // Q7: every key in storage order, other keys included.
    void allKeysInOrder()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_terminy"));
        auto result = db.execute(QStringLiteral("SELECT * FROM IniTable"));
        QCOMPARE(result->fieldCount(), 2);
        QCOMPARE(result->fields()[0].name, QStringLiteral("Klic"));
        QCOMPARE(result->fields()[1].name, QStringLiteral("Hodnota"));
        // "NAZEV" comes back in capitals: ignoring case when comparing must not change the text
        // that is returned.
        QCOMPARE(testfixture::texts(*result, 0),
                 QStringList({u"DatumExportuDB"_s, u"Firma"_s, u"NAZEV"_s, u"Ulice"_s, u"Neznamy"_s}));
    }

    // Q4-Q6.
    void counts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("expected");
        const QString q4 = QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni");
        // Count skips NULL but not False, so this counts the rows the condition keeps. It does not
        // add up True values.
        const QString q6 = QStringLiteral(
            "SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE CelkoveHodnoceni = False");
        QTest::newRow("all appliances, NULL dates included") << "query_terminy" << q4 << qint64(11);
        // Before today: the day before, the old ones, one before 1899; not today at 0:00 or 10:00.
        QTest::newRow("overdue") << "query_terminy" << q5(QStringLiteral("2024-03-05")) << qint64(5);
        // Today's included, the day before a month ahead too; exactly a month ahead and NULL not.
        QTest::newRow("within a month") << "query_terminy" << q5(QStringLiteral("2024-04-05")) << qint64(8);
        // Two more than for 2024-03-05: the rows of that day at 0:00 and 10:00. The time of day
        // takes part in the comparison, so covering a whole day takes the next day as the limit.
        QTest::newRow("tomorrow counts today's at 10:00")
            << "query_terminy" << q5(QStringLiteral("2024-03-06")) << qint64(7);
        // The date literal must be accepted as a real day, which 29 February is in 2024. The same
        // limit in rowsDueBefore gives ids 7, 9 and 10.
        QTest::newRow("leap-year limit: 28 Feb in, 29 Feb out")
            << "query_terminy" << q5(QStringLiteral("2024-02-29")) << qint64(3);
        QTest::newRow("failing, overdue and NULL dates included") << "query_terminy" << q6 << qint64(3);
        // A count over no rows is still one row holding 0, not an empty result; counts() checks
        // the record count for this too.
        QTest::newRow("empty table: all") << "query_empty" << q4 << qint64(0);
        QTest::newRow("empty table: overdue")
            << "query_empty" << q5(QStringLiteral("2024-03-05")) << qint64(0);
        QTest::newRow("empty table: failing") << "query_empty" << q6 << qint64(0);
        QTest::newRow("saved query: all") << "query_saved" << q4 << qint64(3);
        // The saved query yields ids 4, 3 and 1. Id 4 has no date and id 3 is due later, so id 1
        // remains.
        QTest::newRow("saved query: overdue")
            << "query_saved" << q5(QStringLiteral("2024-04-01")) << qint64(1);
        QTest::newRow("saved query: failing") << "query_saved" << q6 << qint64(2);
    }
    void counts()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, sql);
        QFETCH(qint64, expected);
        Database db;
        testfixture::open(db, fixture);
        DataSet ds;
        ds.setConnection(&db);
        ds.setCommandText(sql);
        ds.open();
        // An aggregate without GROUP BY gives exactly one row, whatever the table holds.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.fieldCount(), 1);
        // The alias has to become the field name, because the value below is looked up as
        // "Celkem".
        QCOMPARE(ds.fieldDef(0).name, QStringLiteral("Celkem"));
        QCOMPARE(ds.fieldDef(0).type, FieldType::Integer);
        QCOMPARE(ds.intByName(QStringLiteral("Celkem")), expected);
    }

    // The overview runs its counts together, reading the table once: each result is the one the
    // query gives on its own, whatever source each query reads.
    void countsTogether_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("sqls");
        QTest::addColumn<QList<qint64>>("expected");
        const QString q4 = QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni");
        const QString q6 = QStringLiteral(
            "SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE CelkoveHodnoceni = False");
        const QStringList overview{q4, q5(QStringLiteral("2024-03-05")), q5(QStringLiteral("2024-04-05")),
                                   q6};
        QTest::newRow("table") << "query_terminy" << overview << QList<qint64>{11, 5, 8, 3};
        QTest::newRow("empty table") << "query_empty" << overview << QList<qint64>{0, 0, 0, 0};
        // The queries stand in another order than in the overview list, so the results must follow
        // the positions in the call: 2 failing, 3 in total, 1 overdue.
        QTest::newRow("saved query") << "query_saved" << QStringList{q6, q4, q5(QStringLiteral("2024-04-01"))}
                                     << QList<qint64>{2, 3, 1};
        // The two queries read different sources and use different aliases, so neither rows nor
        // column names may be shared between them.
        QTest::newRow("two sources") << "query_saved"
                                     << QStringList{QStringLiteral("SELECT Count(Meno) AS N FROM Vyber"), q4}
                                     << QList<qint64>{2, 3};
    }
    void countsTogether()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, sqls);
        QFETCH(QList<qint64>, expected);
        Database db;
        testfixture::open(db, fixture);
        const auto results = db.executeCounts(sqls);
        // QCOMPARE leaves the test function on failure, so the loop below does not index past the
        // end of a shorter result list.
        QCOMPARE(int(results.size()), int(sqls.size()));
        for (qsizetype i = 0; i < sqls.size(); ++i) {
            // Comparing with a one-element list checks the value and also that the result has a
            // single row.
            QCOMPARE(testfixture::numbers(*results[std::size_t(i)], 0), QList<qint64>{expected.at(i)});
            QCOMPARE(results[std::size_t(i)]->fields()[0].name, db.execute(sqls.at(i))->fields()[0].name);
        }
        // A query that fails on its own fails the lot, with its own message.
        const QString wrong = QStringLiteral("SELECT Count(Nic) AS N FROM TerminyMereni");
        const QString alone = testfixture::errorOf([&] { db.execute(wrong); });
        // Without this, two empty messages would compare equal below and the test would pass
        // although nothing had failed.
        QVERIFY(!alone.isEmpty());
        // The wrong query comes last, after valid ones, so good counts earlier in the list must
        // not hide its error.
        QCOMPARE(testfixture::errorOf([&] { db.executeCounts(sqls + QStringList{wrong}); }), alone);
    }

    // Q9 keeps storage order; the later date's rows include the earlier date's.
    void rowsDueBefore_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("today") << "query_terminy"
                               << "2024-03-05" << QList<qint64>{1, 7, 9, 10, 11};
        QTest::newRow("a month ahead") << "query_terminy"
                                       << "2024-04-05" << QList<qint64>{1, 2, 3, 5, 7, 9, 10, 11};
        QTest::newRow("leap day") << "query_terminy"
                                  << "2024-02-29" << QList<qint64>{7, 9, 10};
        QTest::newRow("empty table") << "query_empty"
                                     << "2024-03-05" << QList<qint64>{};
        // The saved query gives 4, 3, 1. The outer condition drops id 4, which has no date, and
        // leaves 3 before 1 as they were.
        QTest::newRow("saved query keeps its order") << "query_saved"
                                                     << "2024-06-01" << QList<qint64>{3, 1};
    }
    void rowsDueBefore()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, date);
        QFETCH(QList<qint64>, ids);
        Database db;
        testfixture::open(db, fixture);
        auto result = db.execute(q9(date));
        QCOMPARE(testfixture::numbers(*result, 0), ids);
    }

    // Checks the relation between the two limits instead of fixed ids: raising the limit may add
    // rows but must not lose one.
    void laterLimitIncludesEarlier()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_terminy"));
        const auto today = testfixture::numbers(*db.execute(q9(QStringLiteral("2024-03-05"))), 0);
        const auto month = testfixture::numbers(*db.execute(q9(QStringLiteral("2024-04-05"))), 0);
        // An empty first list would let the loop below pass without checking anything.
        QVERIFY(!today.isEmpty());
        for (qint64 id : today)
            QVERIFY2(month.contains(id), qPrintable(QString::number(id)));
    }

    // Q8: Budova, then Mistnost, then Spotrebic_id; NULL first; letter case ignored; text
    // order of digits ("101" before "3").
    void fullReportOrder()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_terminy"));
        auto result =
            db.execute(QStringLiteral("SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"));
        // The parentheses around the list are needed: the preprocessor would otherwise split the
        // macro's arguments at the commas between the braces.
        QCOMPARE(testfixture::numbers(*result, 0), (QList<qint64>{6, 3, 8, 2, 10, 11, 1, 7, 9, 4, 5}));
    }

    // Q10: every row in storage order, every column in column order with its field type.
    void browserDataSet()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_terminy"));
        auto result = db.execute(QStringLiteral("SELECT * FROM TerminyMereni"));
        QCOMPARE(result->rowCount(), 11);
        QStringList names;
        for (const FieldDef& f : result->fields())
            names.append(f.name);
        QCOMPARE(names, QStringList({u"Id"_s, u"Nazev"_s, u"Budova"_s, u"Mistnost"_s, u"TerminPristiRev"_s,
                                     u"CelkoveHodnoceni"_s, u"Spotrebic_id"_s}));
        // The counter column reports AutoInc while Spotrebic_id reports Integer, so the two kinds
        // of number column must stay distinguishable.
        QCOMPARE(result->fields()[0].type, FieldType::AutoInc);
        QCOMPARE(result->fields()[1].type, FieldType::WideString);
        QCOMPARE(result->fields()[1].size, 100);
        QCOMPARE(result->fields()[4].type, FieldType::DateTime);
        QCOMPARE(result->fields()[5].type, FieldType::Boolean);
        QCOMPARE(result->fields()[6].type, FieldType::Integer);
        QCOMPARE(testfixture::numbers(*result, 0), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(testfixture::texts(*result, 1).first(), QStringLiteral("Vŕtačka"));
    }

    // A saved query must be usable wherever a table name is: it is listed among the table names,
    // and its rows can be selected and sorted again from outside.
    void savedQueryInPlaceOfTable()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_saved"));
        const QStringList names = db.tableNames();
        QVERIFY(names.contains(QStringLiteral("TerminyMereni")));
        QVERIFY(names.contains(QStringLiteral("IniTable")));
        QVERIFY(names.contains(QStringLiteral("Nastavenie")));
        auto result = db.execute(QStringLiteral("SELECT * FROM TerminyMereni"));
        QCOMPARE(result->fields()[1].name, QStringLiteral("Nazev"));
        // The query's own condition and order.
        QCOMPARE(testfixture::numbers(*result, 0), (QList<qint64>{4, 3, 1}));
        // An order of the outer query replaces the saved one.
        result = db.execute(QStringLiteral("SELECT * FROM TerminyMereni ORDER BY Id"));
        QCOMPARE(testfixture::numbers(*result, 0), (QList<qint64>{1, 3, 4}));
        result = db.execute(QStringLiteral("SELECT * FROM TerminyMereni ORDER BY TerminPristiRev"));
        // Id 4 has no date and NULL sorts first; id 1 is due before id 3.
        QCOMPARE(testfixture::numbers(*result, 0), (QList<qint64>{4, 1, 3}));
    }

    // From outside, a saved query offers the column names it defines. Meno can be selected,
    // filtered and counted, whereas Nazev is refused with a message naming both the column and the
    // query.
    void savedQueryColumnsAndAliases()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_saved"));
        auto result = db.execute(QStringLiteral("SELECT * FROM Vyber WHERE Meno IS NOT NULL"));
        QCOMPARE(result->fieldCount(), 2);
        QCOMPARE(result->fields()[0].name, QStringLiteral("Meno"));
        QCOMPARE(result->fields()[0].type, FieldType::WideString);
        QCOMPARE(testfixture::texts(*result, 0), QStringList({u"Pec"_s, u"Fritéza"_s}));
        QCOMPARE(testfixture::numbers(*db.execute(QStringLiteral("SELECT Count(Meno) AS N FROM Vyber")), 0),
                 QList<qint64>{2});
        const QString error =
            testfixture::errorOf([&] { db.execute(QStringLiteral("SELECT Nazev FROM Vyber")); });
        QVERIFY2(error.contains(QStringLiteral("„Nazev“")) && error.contains(QStringLiteral("„Vyber“")),
                 qPrintable(error));
    }

    // The fixture opens even though it contains queries that cannot be run; the refusal comes when
    // one of them is executed. That is why open stands outside errorOf, and why other tests can
    // use the same database.
    void savedQueryOutsideTheSubset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a count") << "Suhrn"
                                 << "súhrnný";
        QTest::newRow("GROUP BY") << "Zoskupenie"
                                  << "Syntaktická chyba";
        // Resolving this name leads back to itself, so the cycle has to be detected and reported
        // instead of being followed without end.
        QTest::newRow("queries over each other") << "Kruh1"
                                                 << "v kruhu";
    }
    void savedQueryOutsideTheSubset()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Database db;
        testfixture::open(db, QStringLiteral("query_saved"));
        const QString error =
            testfixture::errorOf([&] { db.execute(QStringLiteral("SELECT * FROM %1").arg(name)); });
        // The common beginning shows that the message blames the saved query and not the outer
        // SELECT; the reason checked next tells the cases apart.
        QVERIFY2(error.startsWith(QStringLiteral("Uložený dotaz „")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

// Creates main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQueryStatements)
#include "TestQueryStatements.moc"
