// The program's clock: the system's unless a replacement is installed, replacements nested and
// given back, and "today" read in the local time zone.

#include "Clock.h"

#include <QTest>
#include <ctime>

// Compares Clock's readings with the system clock, then with fixed moments held by PinnedClock
// objects, whose scope decides which time Clock reports. The test methods share only the process's
// time zone, which Qt Test has initTestCase set before the others run, since the expected local
// dates depend on it.
class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The day changes at local midnight: pinned here, not taken from the machine.
        qputenv("TZ", "Europe/Bratislava");
        ::tzset();
    }

    void systemClockByDefault()
    {
        // Taken before and after Clock's reading, two system readings bracket it, so no tolerance
        // is needed.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = Clock::currentDateTimeUtc();
        QVERIFY(now >= before && now <= QDateTime::currentDateTimeUtc());
        const qint64 steady = Clock::steadyMSecs();
        QVERIFY(Clock::steadyMSecs() >= steady);
    }

    void pinnedAndGivenBack()
    {
        const QDateTime outer(QDate(2024, 1, 31), QTime(9, 0), Qt::UTC);
        const QDateTime inner(QDate(2030, 6, 1), QTime(9, 0), Qt::UTC);
        {
            PinnedClock pinned(outer);
            QCOMPARE(Clock::currentDateTimeUtc(), outer);
            {
                const PinnedClock nested(inner);
                QCOMPARE(Clock::currentDateTimeUtc(), inner);
            }
            QCOMPARE(Clock::currentDateTimeUtc(), outer);
            // The exact difference of 1500 checked below holds only if the steady reading stands
            // still while pinned and moves with advance().
            const qint64 steady = Clock::steadyMSecs();
            pinned.advance(1500);
            QCOMPARE(Clock::currentDateTimeUtc(), outer.addMSecs(1500));
            QCOMPARE(Clock::steadyMSecs(), steady + 1500);
        }
        // With both pins out of scope, a leftover 2024 or 2030 time would miss this one-minute
        // margin.
        QVERIFY(qAbs(Clock::currentDateTimeUtc().secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void todayIsLocal_data()
    {
        QTest::addColumn<QDateTime>("utc");
        QTest::addColumn<QDate>("today");
        // Winter time is UTC+1, so 23:30 becomes 00:30 on 1 February.
        QTest::newRow("winter, an hour before midnight UTC")
            << QDateTime(QDate(2024, 1, 31), QTime(23, 30), Qt::UTC) << QDate(2024, 2, 1);
        QTest::newRow("summer, two hours ahead")
            << QDateTime(QDate(2024, 6, 30), QTime(21, 59), Qt::UTC) << QDate(2024, 6, 30);
        // At UTC+2, 22:00 is exactly local midnight, one minute after the previous row's 23:59.
        QTest::newRow("summer, past local midnight")
            << QDateTime(QDate(2024, 6, 30), QTime(22, 0), Qt::UTC) << QDate(2024, 7, 1);
    }

    void todayIsLocal()
    {
        QFETCH(QDateTime, utc);
        QFETCH(QDate, today);
        const PinnedClock pinned(utc);
        QCOMPARE(Clock::currentDate(), today);
        QCOMPARE(Clock::currentDateTime().date(), today);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "TestClock.moc"
