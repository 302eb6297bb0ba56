// The overview reports' own logic: which report an action means, the header values and the
// queries with their date limits.

#include "Prehledy.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReportsLogic : public QObject
{
    Q_OBJECT

private slots:
    void reportNumber_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("number");

        for (int n = 1; n <= 6; ++n)
            QTest::addRow("Akce_Sestava0%d", n) << u"Akce_Sestava0%1"_s.arg(n) << n;
        QTest::newRow("no seventh report") << u"Akce_Sestava07"_s << 0;
        QTest::newRow("zero") << u"Akce_Sestava00"_s << 0;
        QTest::newRow("not a number") << u"Akce_SestavaXY"_s << 0;
        QTest::newRow("nothing after the prefix") << u"Akce_Sestava"_s << 0;
        QTest::newRow("another action") << u"Akce_Konec"_s << 0;
    }

    void reportNumber()
    {
        QFETCH(QString, action);
        QTEST(CisloSestavy(action), "number");
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("exportDate");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three values")
            << u"12.01.2024 09:30"_s << u"Nemocnica Šaľa"_s << u"ELEKTRO s.r.o."_s
            << u"DatumExportuDatabaze|12.01.2024 09:30|MajitelSpotrebicu|Nemocnica Šaľa|"
               u"ReviziProvedl|ELEKTRO s.r.o."_s;
        QTest::newRow("empty owner keeps all six fields")
            << u"1.1.2024"_s << QString() << u"X"_s
            << u"DatumExportuDatabaze|1.1.2024|MajitelSpotrebicu||ReviziProvedl|X"_s;
        QTest::newRow("all empty") << QString() << QString() << QString()
                                   << u"DatumExportuDatabaze||MajitelSpotrebicu||ReviziProvedl|"_s;
        QTest::newRow("a bar in a label is not escaped")
            << u"d"_s << u"A|B"_s << u"m"_s
            << u"DatumExportuDatabaze|d|MajitelSpotrebicu|A|B|ReviziProvedl|m"_s;
    }

    void parameters()
    {
        QFETCH(QString, exportDate);
        QFETCH(QString, owner);
        QFETCH(QString, maker);
        QTEST(ParametrySestavy(exportDate, owner, maker), "expected");
    }

    void queries_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QDate>("limit");
        QTest::addColumn<QString>("query");

        const QString all = u"SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"_s;
        const QString due = u"SELECT * FROM TerminyMereni WHERE TerminPristiRev < "_s;
        QTest::newRow("1: all, no limit") << 1 << QDate(2024, 2, 29) << all;
        QTest::newRow("4: all, no limit") << 4 << QDate() << all;
        QTest::newRow("2: leap day") << 2 << QDate(2024, 2, 29) << due + u"#2024-02-29#"_s;
        QTest::newRow("3: picked date") << 3 << QDate(2031, 12, 5) << due + u"#2031-12-05#"_s;
        QTest::newRow("5") << 5 << QDate(2024, 4, 30) << due + u"#2024-04-30#"_s;
        QTest::newRow("6: picked date") << 6 << QDate(2025, 1, 31) << due + u"#2025-01-31#"_s;
    }

    void queries()
    {
        QFETCH(int, number);
        QFETCH(QDate, limit);
        QTEST(DotazSestavy(PrehledoveSestavy()[std::size_t(number - 1)], limit), "query");
    }
};

QTEST_GUILESS_MAIN(TestReportsLogic)
#include "TestReportsLogic.moc"
