// A database from outside the program folder: named on the command line or by the file manager,
// dropped on the main window, or in the user's folder of an installed program; and one window per
// file.

#include "AppTestSupport.h"
#include "Clock.h"
#include "HledaniDatabaze.h"
#include "JedinaInstance.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <optional>

namespace {

const QString Titulek = QStringLiteral("Omnira - Kontrolník elektrických spotrebičov");

QString kopia(const char* fixture, const QString& kam)
{
    QDir().mkpath(QFileInfo(kam).path());
    QFile::copy(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + QLatin1String(fixture) + QStringLiteral(".mdb"),
                kam);
    return kam;
}

/// Drops the file on the window as a file manager does, and lets the window open it.
bool pustSubor(QWidget& okno, const QString& cesta)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(cesta)});
    const QPoint kde(100, 100);
    QDragEnterEvent vstup(kde, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&okno, &vstup);
    if (!vstup.isAccepted())
        return false;
    QDropEvent pustenie(QPointF(kde), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&okno, &pustenie);
    QCoreApplication::processEvents();
    return pustenie.isAccepted();
}

/// Asks from another thread, as a second process would: the instance answers on this thread's
/// event loop.
bool predajZInehoVlakna(const QString& cesta)
{
    std::atomic<bool> vysledok = false;
    std::atomic<bool> hotovo = false;
    QThread* vlakno = QThread::create([&] {
        vysledok = JedinaInstance::PredejBezicimu(cesta);
        hotovo = true;
    });
    vlakno->start();
    // The answer needs this thread's event loop; the asking gives up by itself within seconds.
    while (!hotovo)
        QTest::qWait(5);
    vlakno->wait();
    delete vlakno;
    return vysledok;
}

} // namespace

class TestOtvaranie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initAppTest(); }

    void zadanySubor_data();
    void zadanySubor();
    void vychoziMisto_data();
    void vychoziMisto();
    void uklidStarehoSpoustece();
    void pustenySubor();
    void pustenySuborNeprejde_data();
    void pustenySuborNeprejde();
    void jedinaInstance();
};

void TestOtvaranie::zadanySubor_data()
{
    QTest::addColumn<QString>("nazov");
    QTest::addColumn<bool>("existuje");
    QTest::newRow("a file elsewhere") << u"Revízie 2025/export z kancelárie.mdb"_qs << true;
    QTest::newRow("any name will do") << u"jún.MDB"_qs << true;
    QTest::newRow("a file that is not there") << u"chyba/Kontrolnik.mdb"_qs << false;
}

// The file named opens instead of the program folder's (which holds another one), read-only, and
// its path shows in the caption.
void TestOtvaranie::zadanySubor()
{
    QFETCH(QString, nazov);
    QFETCH(bool, existuje);
    ProgramFolder folder("app_prazdna");
    QTemporaryDir inde;
    const QString cesta = inde.filePath(nazov);
    if (existuje)
        kopia("app_prehled", cesta);

    THlavni window(folder.path());
    window.NastavZadanouDatabazi(cesta);
    ShownBox seen;
    auto driver = recordBox(seen);
    window.FormCreate();

    if (!existuje) {
        QVERIFY(seen.shown);
        QCOMPARE(seen.text,
                 QStringLiteral("Nebyl nalezen soubor databáze \"%1\". Databázi získáte exportem z "
                                "programu Omnira.\nAplikace bude ukončena.")
                     .arg(cesta));
        QVERIFY(window.UkonceniPozadovane());
        QVERIFY(!QFileInfo::exists(QFileInfo(cesta).path())); // nothing is made for a named file
        return;
    }
    QVERIFY2(!seen.shown, qPrintable(seen.text));
    QCOMPARE(window.ADOConnection1.path(), cesta);
    QCOMPARE(window.CestaDatabaze(), cesta);
    QCOMPARE(window.La_Spotreb_Celkem->text(), u"10"_qs);
    QCOMPARE(window.windowTitle(), Titulek + QStringLiteral(" - ") + cesta);
}

void TestOtvaranie::vychoziMisto_data()
{
    QTest::addColumn<bool>("vProgramu");
    QTest::addColumn<bool>("zapisovatelna");
    QTest::addColumn<bool>("uPouzivatela");
    QTest::addColumn<QString>("vysledok"); // "program", "user", "missing program", "missing user"
    QTest::newRow("program folder first") << true << false << true << u"program"_qs;
    QTest::newRow("installed: the user's folder") << false << false << true << u"user"_qs;
    QTest::newRow("installed, none: names the user's folder")
        << false << false << false << u"missing user"_qs;
    QTest::newRow("a folder of the user's own: never elsewhere")
        << false << true << true << u"missing program"_qs;
}

void TestOtvaranie::vychoziMisto()
{
    QFETCH(bool, vProgramu);
    QFETCH(bool, zapisovatelna);
    QFETCH(bool, uPouzivatela);
    QFETCH(QString, vysledok);
    QTemporaryDir program, pouzivatel;
    const QString p = program.path() + QLatin1Char('/'),
                  u = pouzivatel.path() + QStringLiteral("/Kontrolnik/");
    if (vProgramu)
        kopia("app_prehled", p + QStringLiteral("Kontrolnik.mdb"));
    if (uPouzivatela)
        kopia("app_prehled", u + QStringLiteral("kontrolnik.mdb"));

    const HledaniDatabaze::Vysledek v = HledaniDatabaze::Vychozi(p, zapisovatelna, u);
    using Stav = HledaniDatabaze::Vysledek::Stav;
    if (vysledok == u"program"_qs)
        QCOMPARE(v.cesta, p + QStringLiteral("Kontrolnik.mdb"));
    else if (vysledok == u"user"_qs)
        QCOMPARE(v.cesta, u + QStringLiteral("kontrolnik.mdb"));
    else
        QCOMPARE(v.cesta, (vysledok.endsWith(u"user"_qs) ? u : p) + QStringLiteral("Kontrolnik.mdb"));
    QCOMPARE(v.stav, vysledok.startsWith(u"missing"_qs) ? Stav::Chybi : Stav::Nalezena);
    QCOMPARE(HledaniDatabaze::UzivatelskaSlozka(), QDir::homePath() + QStringLiteral("/Kontrolnik/"));
}

// The launcher of earlier packages left a copy of the program in ~/Kontrolnik with links into
// /opt/kontrolnik; the copy ran on after the package was gone. It goes; the user's files stay.
void TestOtvaranie::uklidStarehoSpoustece()
{
    QTemporaryDir domov;
    const QString slozka = domov.filePath(QStringLiteral("Kontrolnik/"));
    QVERIFY(QDir().mkpath(slozka));
    auto subor = [&](const QString& nazov, bool spustitelny) {
        QFile f(slozka + nazov);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        if (spustitelny)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    subor(QStringLiteral("kontrolnik"), true);
    subor(QStringLiteral("Kontrolnik.mdb"), false);
    subor(QStringLiteral("moj-skript.sh"), true);
    for (const char* nazov : {"TP07_SLOV.so", "TP07.so", "Ses_SK", "Ses", "README.txt"})
        QVERIFY(QFile::link(QStringLiteral("/opt/kontrolnik/") + QLatin1String(nazov),
                            slozka + QLatin1String(nazov)));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/doc"), slozka + QStringLiteral("doc")));

    // Without the old launcher's own link, nothing is touched.
    QFile::remove(slozka + QStringLiteral("TP07_SLOV.so"));
    HledaniDatabaze::UklidStarehoSpoustece(slozka);
    QVERIFY(QFileInfo::exists(slozka + QStringLiteral("kontrolnik")));
    QVERIFY(
        QFile::link(QStringLiteral("/opt/kontrolnik/TP07_SLOV.so"), slozka + QStringLiteral("TP07_SLOV.so")));

    HledaniDatabaze::UklidStarehoSpoustece(slozka);
    QStringList zostalo = QDir(slozka).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    zostalo.sort();
    QCOMPARE(zostalo, (QStringList{u"Kontrolnik.mdb"_qs, u"doc"_qs, u"moj-skript.sh"_qs}));
}

// A file dropped on the window opens in place of the open one: the overview, the caption and the
// connection follow it.
void TestOtvaranie::pustenySubor()
{
    ProgramFolder folder("app_prazdna");
    QTemporaryDir inde;
    const QString cesta = kopia("app_prehled", inde.filePath(QStringLiteral("iná databáza.mdb")));
    std::optional<PinnedClock> hodiny(std::in_place, QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
    THlavni window(folder.path());
    QSignalSpy otvorene(&window, &THlavni::databazeOtevrena);
    window.FormCreate();
    QCOMPARE(window.windowTitle(), Titulek);
    QCOMPARE(window.La_Spotreb_Celkem->text(), u"0"_qs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ShownBox seen;
    auto driver = recordBox(seen);
    QVERIFY(pustSubor(window, cesta));
    QTRY_COMPARE(window.ADOConnection1.path(), cesta);
    QVERIFY2(!seen.shown, qPrintable(seen.text));
    QCOMPARE(window.windowTitle(), Titulek + QStringLiteral(" - ") + cesta);
    QCOMPARE(window.La_Spotreb_Celkem->text(), u"10"_qs);
    QCOMPARE(window.La_Majitel->text(), u"Nemocnica s poliklinikou Žilina"_qs);
    QVERIFY(!window.Im_Vystraha1->isHidden());
    QCOMPARE(otvorene.count(), 2);
    QCOMPARE(otvorene.last().first().toString(), cesta);
    hodiny.reset();

    // A folder, or two files at once, is not taken.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(inde.path())});
    QDragEnterEvent slozka(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &slozka);
    QVERIFY(!slozka.isAccepted());
    data.setUrls({QUrl::fromLocalFile(cesta), QUrl::fromLocalFile(cesta)});
    QDragEnterEvent dva(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dva);
    QVERIFY(!dva.isAccepted());
}

void TestOtvaranie::pustenySuborNeprejde_data()
{
    QTest::addColumn<QString>("fixture"); // empty: a file that is no database
    QTest::addColumn<QString>("sprava");
    const QString zostava = QStringLiteral(" Zůstává otevřena dosavadní databáze.");
    QTest::newRow("no database") << QString() << u"Selhalo připojení k databázi \"%1\"."_qs + zostava;
    QTest::newRow("a table missing")
        << u"app_len_terminy"_qs
        << u"Struktura databáze \"%1\" je poškozena. Pravděpodobně schází některá "
           "tabulka databáze."_qs +
               zostava;
}

// A dropped file that cannot be opened is told, and the window goes on with the file it had.
void TestOtvaranie::pustenySuborNeprejde()
{
    QFETCH(QString, fixture);
    QFETCH(QString, sprava);
    ProgramFolder folder("app_prehled");
    QTemporaryDir inde;
    const QString cesta = inde.filePath(QStringLiteral("cudzie.mdb"));
    if (fixture.isEmpty()) {
        QFile f(cesta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Toto nie je databáza.");
    } else {
        kopia(qPrintable(fixture), cesta);
    }
    THlavni window(folder.path());
    window.FormCreate();
    const QString povodny = window.La_Spotreb_Celkem->text();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ShownBox seen;
    auto driver = recordBox(seen);
    QVERIFY(pustSubor(window, cesta));
    QTRY_VERIFY(seen.shown);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text, sprava.arg(cesta));
    QVERIFY(window.ADOConnection1.isOpen());
    QCOMPARE(window.ADOConnection1.path(), folder.databasePath());
    QCOMPARE(window.La_Spotreb_Celkem->text(), povodny);
    QCOMPARE(window.windowTitle(), Titulek);
    QVERIFY(!window.UkonceniPozadovane());
}

// A second start with a file asks the instance that has it open; another file finds nobody.
void TestOtvaranie::jedinaInstance()
{
    QTemporaryDir inde;
    const QString a = kopia("app_prehled", inde.filePath(QStringLiteral("a.mdb")));
    const QString b = kopia("app_prehled", inde.filePath(QStringLiteral("b.mdb")));
    QVERIFY(QFile::link(a, inde.filePath(QStringLiteral("odkaz.mdb"))));

    QVERIFY(!predajZInehoVlakna(a));
    JedinaInstance instance;
    QSignalSpy vpred(&instance, &JedinaInstance::vpredPozadovane);
    instance.Poslouchej(a);
    QVERIFY(predajZInehoVlakna(a));
    QCOMPARE(vpred.count(), 1);
    // The same file by another path (a link, a relative path) is the same file.
    QVERIFY(predajZInehoVlakna(inde.filePath(QStringLiteral("odkaz.mdb"))));
    QCOMPARE(vpred.count(), 2);
    QVERIFY(!predajZInehoVlakna(b));

    // After a drop the window has the other file.
    instance.Poslouchej(b);
    QVERIFY(!predajZInehoVlakna(a));
    QVERIFY(predajZInehoVlakna(b));
    QCOMPARE(vpred.count(), 3);

    // A socket left behind by an instance that crashed is taken over.
    QLocalServer mrtvy;
    const QString nazov = JedinaInstance::NazevServeru(a);
    QVERIFY(mrtvy.listen(nazov));
    mrtvy.close(); // (the file stays when a process dies; close() removed it here, so make one)
    QFile zostatok(nazov);
    QVERIFY(zostatok.open(QIODevice::WriteOnly));
    zostatok.close();
    JedinaInstance druha;
    druha.Poslouchej(a);
    QCOMPARE(druha.nazevServeru(), nazov);
    QVERIFY(predajZInehoVlakna(a));
}

QTEST_MAIN(TestOtvaranie)
#include "TestOtvaranie.moc"
