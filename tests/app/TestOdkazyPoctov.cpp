#include "AppTestSupport.h"
#include "Clock.h"
#include "TZobrazeniDat.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using namespace Qt::StringLiterals;

// The four counts of the overview as links: each opens the data browser on the records it
// counts, held against a count of the test database made here from its JSON description.
class TestOdkazyPoctov : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkOpensItsAppliances_data();
    void linkOpensItsAppliances();
    void tabReachesTheLinks();
    void focusOnActivationLeavesEnterAlone();

private:
    int expected(const QString& count, const QDate& dnes) const;

    QJsonArray m_rows;
    QStringList m_columns;
};

namespace {

struct Prehliadac
{
    int otvorenych = 0;
    QString titulok;
    QString pocitadlo;
    int zaznamov = -1;
};

Prehliadac otvorenyPrehliadac(const std::function<void()>& action)
{
    Prehliadac videne;
    ModalDriver driver([&](QWidget* w) {
        if (auto* okno = qobject_cast<TZobrazeniDat*>(w)) {
            ++videne.otvorenych;
            videne.titulok = okno->windowTitle();
            videne.pocitadlo = okno->La_Pocitadlo->text();
            videne.zaznamov = okno->ADODataSet1->recordCount();
        }
        w->close();
    });
    action();
    QCoreApplication::processEvents();
    return videne;
}

/// A month after day, the day kept where the month has it and the month's last day where not.
QDate mesiacPo(const QDate& day)
{
    const int year = day.month() == 12 ? day.year() + 1 : day.year();
    const int month = day.month() % 12 + 1;
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day.day(), first.daysInMonth()));
}

} // namespace

void TestOdkazyPoctov::initTestCase()
{
    initAppTest();
    QFile fixture(QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/features_terminy.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(fixture.readAll())[u"tables"_s][0].toObject();
    for (const QJsonValue& column : table[u"columns"_s].toArray())
        m_columns << column[u"name"_s].toString();
    m_rows = table[u"rows"_s].toArray();
}

int TestOdkazyPoctov::expected(const QString& count, const QDate& dnes) const
{
    const int id = int(m_columns.indexOf(u"Id"_s));
    const int termin = int(m_columns.indexOf(u"TerminPristiRev"_s));
    const int hodnotenie = int(m_columns.indexOf(u"CelkoveHodnoceni"_s));
    int n = 0;
    for (const QJsonValue& value : m_rows) {
        const QJsonArray row = value.toArray();
        const QDateTime due =
            row[termin].isNull() ? QDateTime() : QDateTime::fromString(row[termin].toString(), Qt::ISODate);
        if (count == u"La_Spotreb_Celkem")
            n += row[id].isNull() ? 0 : 1;
        else if (count == u"La_SpotrebPropad")
            n += due.isValid() && due < dnes.startOfDay() ? 1 : 0;
        else if (count == u"La_SpotrebPropadMes")
            n += due.isValid() && due < mesiacPo(dnes).startOfDay() ? 1 : 0;
        else if (count == u"La_Nevyhovujici")
            n += row[hodnotenie].isBool() && !row[hodnotenie].toBool() ? 1 : 0;
    }
    return n;
}

void TestOdkazyPoctov::linkOpensItsAppliances_data()
{
    QTest::addColumn<QDate>("dnes");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("titulok");
    struct Den
    {
        const char* name;
        QDate date;
        const char* overdue;
        const char* month;
    };
    // Due dates on the 30th and 31st of January (some at an hour of the day), on 28 and 29
    // February and on 1 March.
    const Den dni[] = {
        {"31 Jan 2024, a month on is the leap day", QDate(2024, 1, 31), "31.1.2024", "29.2.2024"},
        {"29 Feb 2024, the leap day", QDate(2024, 2, 29), "29.2.2024", "29.3.2024"},
        {"31 Dec 2023, a month on is 31 Jan", QDate(2023, 12, 31), "31.12.2023", "31.1.2024"},
        {"30 Jan 2023, a month on is 28 Feb", QDate(2023, 1, 30), "30.1.2023", "28.2.2023"},
    };
    for (const Den& den : dni) {
        QTest::addRow("%s: total", den.name)
            << den.date << u"La_Spotreb_Celkem"_s << u"Celkové hodnotenie – Všetky spotrebiče"_s;
        QTest::addRow("%s: overdue", den.name)
            << den.date << u"La_SpotrebPropad"_s
            << u"Celkové hodnotenie – S prepadnutou revíziou (termín pred %1)"_s.arg(
                   QLatin1String(den.overdue));
        QTest::addRow("%s: within a month", den.name)
            << den.date << u"La_SpotrebPropadMes"_s
            << u"Celkové hodnotenie – S končiacou platnosťou do 1 mesiaca (termín pred %1)"_s.arg(
                   QLatin1String(den.month));
        QTest::addRow("%s: failing", den.name)
            << den.date << u"La_Nevyhovujici"_s << u"Celkové hodnotenie – Nevyhovujúce"_s;
    }
}

// A click on the count, and Enter once Tab has brought the focus to it, open the browser on as
// many records as the count says and the fixture holds.
void TestOdkazyPoctov::linkOpensItsAppliances()
{
    QFETCH(QDate, dnes);
    QFETCH(QString, count);
    QFETCH(QString, titulok);
    ProgramFolder folder("features_terminy");
    QVERIFY(folder.ok);
    const PinnedClock clock(QDateTime(dnes, QTime(12, 0)));
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    auto* label = hlavni.findChild<QLabel*>(count);
    QVERIFY(label);
    const int n = expected(count, dnes);
    QCOMPARE(label->text(), QString::number(n));

    const Prehliadac mysou = otvorenyPrehliadac([&] { QTest::mouseClick(label, Qt::LeftButton); });
    QCOMPARE(mysou.otvorenych, 1);
    QCOMPARE(mysou.titulok, titulok);
    QCOMPARE(mysou.zaznamov, n);
    QCOMPARE(mysou.pocitadlo, n == 0 ? u"Záznam: 0 z 0"_s : u"Záznam: 1 z %1"_s.arg(n));

    hlavni.show();
    QApplication::setActiveWindow(&hlavni);
    QVERIFY(QTest::qWaitForWindowActive(&hlavni));
    label->setFocus(Qt::TabFocusReason);
    QVERIFY(label->font().underline());
    const Prehliadac klavesnicou = otvorenyPrehliadac([&] { QTest::keyClick(label, Qt::Key_Return); });
    QCOMPARE(klavesnicou.otvorenych, 1);
    QCOMPARE(klavesnicou.titulok, titulok);
    QCOMPARE(klavesnicou.zaznamov, n);
    // Back from the browser, the link still has the focus and still answers Enter.
    QVERIFY(label->font().underline());
    QCOMPARE(otvorenyPrehliadac([&] { QTest::keyClick(label, Qt::Key_Space); }).otvorenych, 1);
    hlavni.ADOConnection1.close();
}

// Tab walks through the four counts in the overview's order.
void TestOdkazyPoctov::tabReachesTheLinks()
{
    ProgramFolder folder("features_terminy");
    const PinnedClock clock(QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    hlavni.show();
    QApplication::setActiveWindow(&hlavni);
    QVERIFY(QTest::qWaitForWindowActive(&hlavni));
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(hlavni.focusWidget() ? hlavni.focusWidget() : &hlavni, Qt::Key_Tab);
        if (QWidget* w = hlavni.focusWidget(); w && !reached.contains(w->objectName()))
            reached << w->objectName();
    }
    const QStringList links{u"La_Spotreb_Celkem"_s, u"La_SpotrebPropad"_s, u"La_SpotrebPropadMes"_s,
                            u"La_Nevyhovujici"_s};
    QStringList inOrder;
    for (const QString& name : reached) {
        if (links.contains(name))
            inOrder << name;
    }
    QCOMPARE(inOrder, links);
    hlavni.ADOConnection1.close();
}

// The focus the window gives its first control when activated neither marks the count nor
// lets Enter open anything: the overview looks and answers as it did without links.
void TestOdkazyPoctov::focusOnActivationLeavesEnterAlone()
{
    ProgramFolder folder("features_terminy");
    const PinnedClock clock(QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    hlavni.show();
    QApplication::setActiveWindow(&hlavni);
    QVERIFY(QTest::qWaitForWindowActive(&hlavni));
    hlavni.La_Spotreb_Celkem->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(!hlavni.La_Spotreb_Celkem->font().underline());
    const Prehliadac videne =
        otvorenyPrehliadac([&] { QTest::keyClick(hlavni.La_Spotreb_Celkem, Qt::Key_Return); });
    QCOMPARE(videne.otvorenych, 0);
    hlavni.ADOConnection1.close();
}

QTEST_MAIN(TestOdkazyPoctov)
#include "TestOdkazyPoctov.moc"
