// The overview reports' own logic: which report an action means, the header values and what
// the queries with their date limits find.

#include "DataSet.h"
#include "Database.h"
#include "Prehledy.h"
#include "ReportParameters.h"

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

    // The header values reach the print module as the application read them from the overview,
    // also when one holds the separator or is empty.
    void parameters_data()
    {
        QTest::addColumn<QString>("exportDate");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("maker");

        QTest::newRow("three values") << u"12.01.2024 09:30"_s << u"Nemocnica Šaľa"_s << u"ELEKTRO s.r.o."_s;
        QTest::newRow("empty owner") << u"1.1.2024"_s << QString() << u"X"_s;
        QTest::newRow("all empty") << QString() << QString() << QString();
        QTest::newRow("a bar in a value") << u"d"_s << u"A|B"_s << u"Revízia|Ing. Ďurica"_s;
    }

    void parameters()
    {
        QFETCH(QString, exportDate);
        QFETCH(QString, owner);
        QFETCH(QString, maker);
        const ReportParameters read = ReportParameters::parse(ParametrySestavy(exportDate, owner, maker));
        QCOMPARE(read.exportDate, std::optional<QString>(exportDate));
        QCOMPARE(read.owner, std::optional<QString>(owner));
        QCOMPARE(read.maker, std::optional<QString>(maker));
    }

    // What each report's query finds in a database whose appliances fall due on known days:
    // Brúska 2023-11-20, Zváračka 2024-02-29, Vŕtačka 2024-03-01, Kanvica 2024-05-10,
    // Predlžovací 2024-06-30, Počítač 2025-01-15, Kopírka never. The limit is exclusive; reports
    // with a limit keep the order the file stores the records in.
    void queries_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QDate>("limit");
        QTest::addColumn<QStringList>("names");

        const QStringList byBuildingAndRoom = {
            u"Počítač"_s,           u"Vŕtačka príklepová"_s, u"Rýchlovarná kanvica"_s, u"Kopírka"_s,
            u"Predlžovací kábel"_s, u"Zváračka"_s,           u"Uhlová brúska"_s};
        QTest::newRow("1: all, by building, room and appliance; a limit is ignored")
            << 1 << QDate(2024, 2, 29) << byBuildingAndRoom;
        QTest::newRow("4: all, by building, room and appliance") << 4 << QDate() << byBuildingAndRoom;
        QTest::newRow("2: due on the limit is left out")
            << 2 << QDate(2024, 2, 29) << QStringList{u"Uhlová brúska"_s};
        QTest::newRow("5: a day later")
            << 5 << QDate(2024, 3, 1) << QStringList{u"Uhlová brúska"_s, u"Zváračka"_s};
        QTest::newRow("3: far ahead: every appliance with a date")
            << 3 << QDate(2031, 12, 5) << QStringList{u"Vŕtačka príklepová"_s, u"Rýchlovarná kanvica"_s,
                                                      u"Uhlová brúska"_s,      u"Počítač"_s,
                                                      u"Predlžovací kábel"_s,  u"Zváračka"_s};
        QTest::newRow("6: before every date") << 6 << QDate(2023, 1, 1) << QStringList{};
    }

    void queries()
    {
        QFETCH(int, number);
        QFETCH(QDate, limit);
        QFETCH(QStringList, names);
        Database database;
        database.open(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/print_basic.mdb"));
        DataSet dataSet;
        dataSet.setConnection(&database);
        dataSet.setCommandText(DotazSestavy(PrehledoveSestavy()[std::size_t(number - 1)], limit));
        dataSet.open();
        QStringList found;
        const int name = dataSet.fieldIndex(u"Nazev"_s);
        for (int row = 0; row < dataSet.recordCount(); ++row)
            found << dataSet.textAt(row, name);
        QCOMPARE(found, names);
    }
};

QTEST_GUILESS_MAIN(TestReportsLogic)
#include "TestReportsLogic.moc"
