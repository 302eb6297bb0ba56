/*
 * Drives the whole browser window through its buttons, grids, actions and keys, and checks that
 * the data set, both grids, the edits, the counter, the evaluation label and the enabled states
 * agree. Each test opens a fixture with otevri(), acts, and then reads the window and the calls
 * recorded by the host; cleanup() frees both afterwards. Most tests take their cases from a
 * matching _data function. Record numbers count from 1 and grid rows from 0, so the checks convert
 * between them. Commands expected to raise a message box run under a ModalCapture, which closes
 * the box so that the test can continue.
 */
#include "ActionButton.h"
#include "BrowserTest.h"
#include "DBGrid.h"
#include "DataError.h"
#include "DataSet.h"
#include "ModalCapture.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array when the file cannot be opened. Two failed reads would compare equal, so
// the caller first checks that its initial hash is not empty.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The data browser driven as a user drives it: navigation, the grids, the commands, closing.
class TestZobrazeniDat : public BrowserTest
{
    Q_OBJECT

private slots:
    void initTestCase() { pripravProstredi(); }
    // Qt Test calls this after each data row, also when a check failed halfway, so no window or
    // connection carries over into the next case.
    void cleanup() { zavri(); }

    void navigation_data();
    void navigation();
    void edgeMovesStayInRange_data();
    void edgeMovesStayInRange();
    void evaluation_data();
    void evaluation();
    void gridChoiceMovesRecord_data();
    void gridChoiceMovesRecord();
    void moveByOthersShowsEverywhere();
    void pageSwitchKeepsRecord();
    void shortcuts_data();
    void shortcuts();
    void commandsHandOverDataSet_data();
    void commandsHandOverDataSet();
    void commandErrorsAreReported_data();
    void commandErrorsAreReported();
    void exportWithClosedDataSet();
    void dataSetThatCannotOpen_data();
    void dataSetThatCannotOpen();
    void minimisingMinimisesProgram_data();
    void minimisingMinimisesProgram();
    void escClosesAndNextOpeningStartsAfresh();
    void nothingCanBeChanged();
};

void TestZobrazeniDat::navigation_data()
{
    QTest::addColumn<QString>("databaze");
    QTest::addColumn<QStringList>("prikazy");
    // The expected record counts from 1; -1 is what recNo() gives on an empty table.
    QTest::addColumn<int>("zaznam");
    QTest::addColumn<QString>("pocitadlo");
    QTest::addColumn<QList<bool>>("povoleno");
    QTest::addColumn<QString>("nazev");

    // Enabled states in the order first, previous, next, last. vpred is the state on the first of
    // several records, vzad on the last, vse in between, and nic when there is nowhere to go, as
    // with no record or just one.
    const QList<bool> vse = {true, true, true, true};
    const QList<bool> nic = {false, false, false, false};
    const QList<bool> vpred = {false, false, true, true};
    const QList<bool> vzad = {true, true, false, false};

    QTest::newRow("empty table") << "browser_empty" << QStringList() << -1 << "Záznam: 0 z 0" << nic << "";
    QTest::newRow("one record") << "browser_one" << QStringList() << 1 << "Záznam: 1 z 1" << nic
                                << "Predlžovací kábel";
    QTest::newRow("one record, last and first do nothing")
        << "browser_one" << QStringList{u"Akce_NaKonec"_s, u"Akce_NaZacatek"_s} << 1 << "Záznam: 1 z 1" << nic
        << "Predlžovací kábel";
    QTest::newRow("first of five") << "browser_many" << QStringList() << 1 << "Záznam: 1 z 5" << vpred
                                   << "Vŕtačka Bosch";
    QTest::newRow("next") << "browser_many" << QStringList{u"Akce_Vpred"_s} << 2 << "Záznam: 2 z 5" << vse
                          << "Rýchlovarná kanvica";
    QTest::newRow("next three times")
        << "browser_many" << QStringList{u"Akce_Vpred"_s, u"Akce_Vpred"_s, u"Akce_Vpred"_s} << 4
        << "Záznam: 4 z 5" << vse << "Monitor";
    QTest::newRow("last") << "browser_many" << QStringList{u"Akce_NaKonec"_s} << 5 << "Záznam: 5 z 5" << vzad
                          << "Lampa stolná";
    // After the jump to record 5 the next command is disabled, and trigger() on a disabled QAction
    // does nothing, so the record stays 5.
    QTest::newRow("next on the last is disabled")
        << "browser_many" << QStringList{u"Akce_NaKonec"_s, u"Akce_Vpred"_s} << 5 << "Záznam: 5 z 5" << vzad
        << "Lampa stolná";
    QTest::newRow("last then previous") << "browser_many" << QStringList{u"Akce_NaKonec"_s, u"Akce_Vzad"_s}
                                        << 4 << "Záznam: 4 z 5" << vse << "Monitor";
    QTest::newRow("last then first") << "browser_many" << QStringList{u"Akce_NaKonec"_s, u"Akce_NaZacatek"_s}
                                     << 1 << "Záznam: 1 z 5" << vpred << "Vŕtačka Bosch";
    QTest::newRow("previous to the first") << "browser_many" << QStringList{u"Akce_Vpred"_s, u"Akce_Vzad"_s}
                                           << 1 << "Záznam: 1 z 5" << vpred << "Vŕtačka Bosch";
}

void TestZobrazeniDat::navigation()
{
    QFETCH(QString, databaze);
    QFETCH(QStringList, prikazy);
    QFETCH(int, zaznam);
    QFETCH(QString, pocitadlo);
    QFETCH(QList<bool>, povoleno);
    QFETCH(QString, nazev);

    QVERIFY(otevri(databaze.toUtf8().constData()));
    QVERIFY(m_chybaPriOtevreni.isEmpty());
    for (const QString& prikaz : prikazy) {
        // Actions are found by object name. The check that follows stops the test on a misspelt
        // name before the pointer is used.
        auto* akce = m_okno->findChild<QAction*>(prikaz);
        QVERIFY2(akce, qPrintable(prikaz));
        akce->trigger();
    }

    QCOMPARE(m_okno->ADODataSet1->recNo(), zaznam);
    QCOMPARE(m_okno->La_Pocitadlo->text(), pocitadlo);
    QCOMPARE(navigationStates(), povoleno);
    QCOMPARE(m_okno->Ed_Nazev->text(), nazev);
    // The speed buttons follow their commands.
    QCOMPARE(m_okno->Tl_NaZacatek->isEnabled(), povoleno[0]);
    QCOMPARE(m_okno->Tl_NaKonec->isEnabled(), povoleno[3]);

    // Record 5 is row 4. An empty table gives -1, which is also the row of an invalid index, so
    // the same comparison covers a grid without a current row.
    const int radek = zaznam > 0 ? zaznam - 1 : -1;
    QCOMPARE(m_okno->DBGrid2->currentIndex().row(), radek);
    QCOMPARE(m_okno->DBGrid1->currentIndex().row(), radek);
    if (radek >= 0) {
        QCOMPARE(m_okno->DBGrid2->currentIndex().data().toString(), nazev);
        QVERIFY(m_okno->DBGrid2->selectionModel()->isRowSelected(radek, {}));
        QVERIFY(indicatorOn(radek));
        // Picks a row that must not carry the indicator: on row 0 of five it is row 4, on any
        // other row it is row 0. With a single record both are row 0 and the check is skipped.
        const int jiny = radek == 0 ? m_okno->ADODataSet1->recordCount() - 1 : 0;
        if (jiny != radek)
            QVERIFY(!indicatorOn(jiny));
    }
}

void TestZobrazeniDat::edgeMovesStayInRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<int>("zaznam");

    QTest::newRow("previous on the first") << 1 << "Vzad" << 1;
    QTest::newRow("next on the last") << 5 << "Vpred" << 5;
    QTest::newRow("next in the middle") << 3 << "Vpred" << 4;
    QTest::newRow("previous in the middle") << 3 << "Vzad" << 2;
}

// The handlers themselves, as a command asked for before the enabled states were refreshed.
void TestZobrazeniDat::edgeMovesStayInRange()
{
    QFETCH(int, start);
    QFETCH(QString, handler);
    QFETCH(int, zaznam);

    QVERIFY(otevri("browser_many"));
    m_okno->ADODataSet1->setRecNo(start);
    // A direct call bypasses the QAction, whose trigger() would be ignored while disabled. Next
    // from record 5 therefore really reaches the handler, which has to keep the range itself and
    // stay on 5.
    if (handler == QLatin1String("Vzad"))
        m_okno->Akce_VzadExecute();
    else
        m_okno->Akce_VpredExecute();
    QCOMPARE(m_okno->ADODataSet1->recNo(), zaznam);
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: %1 z 5").arg(zaznam));
}

void TestZobrazeniDat::evaluation_data()
{
    QTest::addColumn<QString>("databaze");
    // The records to visit, in order; an empty list leaves the window as it opened. Only the last
    // stop decides the expected text, so {2, 3} shows that the look set for record 2 is taken back
    // on record 3.
    QTest::addColumn<QList<int>>("cesta");
    QTest::addColumn<QString>("text");

    QTest::newRow("yes") << "browser_many" << QList<int>{1} << "vyhovuje";
    QTest::newRow("no") << "browser_many" << QList<int>{2} << "nevyhovuje";
    QTest::newRow("no, then yes again") << "browser_many" << QList<int>{2, 3} << "vyhovuje";
    QTest::newRow("empty table") << "browser_empty" << QList<int>{} << "nevyhovuje";
    QTest::newRow("number -1") << "browser_evaluation" << QList<int>{1} << "vyhovuje";
    // An empty value counts as a failed evaluation, the same as 0; the last row checks that moving
    // on from it to a positive record restores the normal look.
    QTest::newRow("empty value") << "browser_evaluation" << QList<int>{2} << "nevyhovuje";
    QTest::newRow("number 0") << "browser_evaluation" << QList<int>{3} << "nevyhovuje";
    QTest::newRow("empty value, then yes") << "browser_evaluation" << QList<int>{2, 4} << "vyhovuje";
}

void TestZobrazeniDat::evaluation()
{
    QFETCH(QString, databaze);
    QFETCH(QList<int>, cesta);
    QFETCH(QString, text);

    QVERIFY(otevri(databaze.toUtf8().constData()));
    for (int zaznam : cesta)
        m_okno->ADODataSet1->setRecNo(zaznam);

    // The font and colour follow from the expected text: the normal weight and the application's
    // text colour for a pass, bold and pure red for a fail.
    const bool vyhovuje = text == QLatin1String("vyhovuje");
    QCOMPARE(m_okno->La_Hodnoceni->text(), text);
    QCOMPARE(m_okno->La_Hodnoceni->font().bold(), !vyhovuje);
    QCOMPARE(m_okno->La_Hodnoceni->palette().color(QPalette::WindowText),
             vyhovuje ? QApplication::palette().color(QPalette::WindowText) : QColor(255, 0, 0));
    // The label may change its width with the text, but its top left corner has to stay where it
    // is.
    QCOMPARE(m_okno->La_Hodnoceni->pos(), QPoint(288, 355));
    // Sized to its text, so the bold word is not cut.
    QVERIFY(m_okno->La_Hodnoceni->width() >= m_okno->La_Hodnoceni->sizeHint().width());
}

void TestZobrazeniDat::gridChoiceMovesRecord_data()
{
    QTest::addColumn<QString>("mrizka");
    // Either a key name or "click N", where N is a record number counted from 1.
    QTest::addColumn<QString>("jak");
    QTest::addColumn<int>("zaznam");
    QTest::addColumn<QString>("nazev");

    QTest::newRow("click in the list") << "DBGrid2"
                                       << "click 4" << 4 << "Monitor";
    QTest::newRow("click in the table") << "DBGrid1"
                                        << "click 3" << 3 << "Predlžovací kábel";
    QTest::newRow("arrow down in the list") << "DBGrid2"
                                            << "down" << 2 << "Rýchlovarná kanvica";
    QTest::newRow("end key in the table") << "DBGrid1"
                                          << "end" << 5 << "Lampa stolná";
}

void TestZobrazeniDat::gridChoiceMovesRecord()
{
    QFETCH(QString, mrizka);
    QFETCH(QString, jak);
    QFETCH(int, zaznam);
    QFETCH(QString, nazev);

    QVERIFY(otevri("browser_many"));
    DBGrid* grid = m_okno->findChild<DBGrid*>(mrizka);
    // The grid that is not touched; it has to follow the choice made in the other one.
    DBGrid* druhy = grid == m_okno->DBGrid1 ? m_okno->DBGrid2 : m_okno->DBGrid1;
    // The window opens on the form page, where the table grid is hidden. It must be switched to
    // first, since a hidden grid can neither take the focus nor be clicked sensibly.
    if (grid == m_okno->DBGrid1)
        m_okno->Akce_Prepinac->trigger();
    QVERIFY(grid->isVisible());

    if (jak.startsWith(QLatin1String("click"))) {
        // mid(6) drops "click " with its space: "click 4" leaves "4", which is row 3.
        const int radek = jak.mid(6).toInt() - 1;
        const QRect rect = grid->visualRect(grid->model()->index(radek, 0));
        // visualRect() is in viewport coordinates, and an item view takes its mouse events there,
        // so the click goes to the viewport and not to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // In a Qt table view plain End goes to the last column of the same row; with Ctrl it goes
        // to the last row, which is what the case needs.
        if (jak == QLatin1String("down"))
            QTest::keyClick(grid, Qt::Key_Down);
        else
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    }

    QCOMPARE(m_okno->ADODataSet1->recNo(), zaznam);
    QCOMPARE(m_okno->Ed_Nazev->text(), nazev);
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: %1 z 5").arg(zaznam));
    // The choice has travelled from one grid through the data set to the other, which now shows
    // the same row.
    QCOMPARE(druhy->currentIndex().row(), zaznam - 1);
    QVERIFY(indicatorOn(zaznam - 1));
}

// Whoever moves the data set (the print module's search does), every view follows.
void TestZobrazeniDat::moveByOthersShowsEverywhere()
{
    QVERIFY(otevri("browser_many"));
    // The hook runs inside the host's Hledat call and moves the set directly, without using any of
    // the window's commands. The views can only learn of it from the data set.
    m_host->pri = [](const QString& prikaz, DataSet* dataSet) {
        if (prikaz == QLatin1String("Hledat"))
            dataSet->setRecNo(4);
    };
    QTest::mouseClick(m_okno->Tl_Hledat, Qt::LeftButton);

    QCOMPARE(m_host->volani.size(), 1);
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: 4 z 5"));
    QCOMPARE(m_okno->Ed_Nazev->text(), QStringLiteral("Monitor"));
    QCOMPARE(m_okno->Ed_Vyrobce->text(), QStringLiteral("Dell"));
    QCOMPARE(m_okno->DBGrid2->currentIndex().row(), 3);
    QCOMPARE(m_okno->DBGrid1->currentIndex().row(), 3);
    // Record 4 fails the evaluation while the opening record 1 passes, so the label must have been
    // worked out again.
    QCOMPARE(m_okno->La_Hodnoceni->text(), QStringLiteral("nevyhovuje"));
    QCOMPARE(navigationStates(), (QList<bool>{true, true, true, true}));
}

void TestZobrazeniDat::pageSwitchKeepsRecord()
{
    QVERIFY(otevri("browser_many"));
    m_okno->ADODataSet1->setRecNo(3);
    // Page 0 is the form and page 1 the table. The switch button names the page it leads to, not
    // the one on show, so it reads Tabulka on the form.
    QCOMPARE(m_okno->Notebook1->currentIndex(), 0);
    QCOMPARE(m_okno->Tl_Prepinac->text(), QStringLiteral("Tabulka"));

    QTest::mouseClick(m_okno->Tl_Prepinac, Qt::LeftButton);
    QCOMPARE(m_okno->Notebook1->currentIndex(), 1);
    QVERIFY(m_okno->DBGrid1->isVisible());
    QVERIFY(!m_okno->DBGrid2->isVisible());
    QCOMPARE(m_okno->Tl_Prepinac->text(), QStringLiteral("Formulár"));
    QCOMPARE(m_okno->Akce_Prepinac->text(), QStringLiteral("Formulár"));
    // The table page was hidden when the record changed, yet its grid must already stand on row 2,
    // that is record 3.
    QCOMPARE(m_okno->DBGrid1->currentIndex().row(), 2);
    QCOMPARE(m_okno->ADODataSet1->recNo(), 3);

    QTest::mouseClick(m_okno->Tl_Prepinac, Qt::LeftButton);
    QCOMPARE(m_okno->Notebook1->currentIndex(), 0);
    QVERIFY(m_okno->DBGrid2->isVisible());
    QCOMPARE(m_okno->Tl_Prepinac->text(), QStringLiteral("Tabulka"));
    QCOMPARE(m_okno->ADODataSet1->recNo(), 3);
    QCOMPARE(m_okno->Ed_Nazev->text(), QStringLiteral("Predlžovací kábel"));
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: 3 z 5"));
}

void TestZobrazeniDat::shortcuts_data()
{
    // Each row gives the page (0 form, 1 table), the object name of the focused widget, the key
    // with its modifiers as ints, and the host command expected, or "close" when the window should
    // shut.
    QTest::addColumn<int>("stranka");
    QTest::addColumn<QString>("fokus");
    QTest::addColumn<int>("klavesa");
    QTest::addColumn<int>("modifikatory");
    QTest::addColumn<QString>("prikaz");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+F, form, list grid") << 0 << "DBGrid2" << int(Qt::Key_F) << ctrl << "Hledat";
    QTest::newRow("Ctrl+F, table, table grid") << 1 << "DBGrid1" << int(Qt::Key_F) << ctrl << "Hledat";
    // The focused widget sees a key before its parents do, so the cases put the focus in edits,
    // grids and buttons; a shortcut has to work from all of these and not be swallowed on the way.
    QTest::newRow("Ctrl+P, form, note edit")
        << 0 << "Ed_Poznamka" << int(Qt::Key_P) << ctrl << "SpustSestavuStandard";
    QTest::newRow("Ctrl+P, table, switch button")
        << 1 << "Tl_Prepinac" << int(Qt::Key_P) << ctrl << "SpustSestavuStandard";
    QTest::newRow("Ctrl+Shift+S, form, listing button")
        << 0 << "Tl_VypisZaznamu" << int(Qt::Key_S) << ctrlShift << "ExportujData";
    QTest::newRow("Ctrl+Shift+S, table, table grid")
        << 1 << "DBGrid1" << int(Qt::Key_S) << ctrlShift << "ExportujData";
    QTest::newRow("F1, form, date edit")
        << 0 << "Ed_TerminPristiRev" << int(Qt::Key_F1) << 0 << "NapovedaZobrazeniDat";
    QTest::newRow("F1, table, Storno button")
        << 1 << "Tl_Storno" << int(Qt::Key_F1) << 0 << "NapovedaZobrazeniDat";
    QTest::newRow("Esc, form, name edit") << 0 << "Ed_Nazev" << int(Qt::Key_Escape) << 0 << "close";
    QTest::newRow("Esc, form, list grid") << 0 << "DBGrid2" << int(Qt::Key_Escape) << 0 << "close";
    QTest::newRow("Esc, table, table grid") << 1 << "DBGrid1" << int(Qt::Key_Escape) << 0 << "close";
}

void TestZobrazeniDat::shortcuts()
{
    QFETCH(int, stranka);
    QFETCH(QString, fokus);
    QFETCH(int, klavesa);
    QFETCH(int, modifikatory);
    QFETCH(QString, prikaz);

    QVERIFY(otevri("browser_many"));
    if (stranka == 1)
        m_okno->Akce_Prepinac->trigger();
    auto* widget = m_okno->findChild<QWidget*>(fokus);
    QVERIFY(widget);
    widget->setFocus();
    // Focus arrives only in an active window, and possibly with a delay. otevri() activates the
    // window by default, and the wait keeps the key from being sent too early.
    QTRY_VERIFY(widget->hasFocus());

    QTest::keyClick(widget, Qt::Key(klavesa), Qt::KeyboardModifiers(modifikatory));

    if (prikaz == QLatin1String("close")) {
        // Esc hides the window with the Rejected result and must not hand any command to the host.
        QVERIFY(!m_okno->isVisible());
        QCOMPARE(m_okno->result(), int(QDialog::Rejected));
        QVERIFY(m_host->volani.isEmpty());
    } else {
        QVERIFY(m_okno->isVisible());
        QCOMPARE(m_host->volani.size(), 1);
        QCOMPARE(m_host->volani[0].prikaz, prikaz);
    }
}

void TestZobrazeniDat::commandsHandOverDataSet_data()
{
    QTest::addColumn<QString>("tlacitko");
    QTest::addColumn<QString>("prikaz");
    QTest::addColumn<QStringList>("argumenty");

    QTest::newRow("search") << "Tl_Hledat"
                            << "Hledat" << QStringList();
    // The template path starts with the folder the host reports, /opt/kontrolnik/ by default in
    // TestHost, followed by the relative path of the report.
    QTest::newRow("table print") << "Tl_TiskTabulky"
                                 << "SpustSestavuStandard"
                                 << QStringList{u"/opt/kontrolnik/Ses/Sestava02.fr3"_s,
                                                u"Přehled spotřebičů"_s, QString()};
    QTest::newRow("export") << "Tl_Export"
                            << "ExportujData" << QStringList{u"OmnoraExportDat"_s};
    QTest::newRow("help") << "Tl_Napoveda"
                          << "NapovedaZobrazeniDat" << QStringList();
}

void TestZobrazeniDat::commandsHandOverDataSet()
{
    QFETCH(QString, tlacitko);
    QFETCH(QString, prikaz);
    QFETCH(QStringList, argumenty);

    QVERIFY(otevri("browser_many"));
    // Moved off the opening record, so that a command working on a freshly opened or different set
    // would show up as record 1 instead of 2.
    m_okno->ADODataSet1->setRecNo(2);
    QTest::mouseClick(m_okno->findChild<QPushButton*>(tlacitko), Qt::LeftButton);

    QCOMPARE(m_host->volani.size(), 1);
    const TestHost::Volani& v = m_host->volani[0];
    QCOMPARE(v.prikaz, prikaz);
    QCOMPARE(v.argumenty, argumenty);
    // Help is recorded without a data set, so there is no record or open state to compare.
    if (prikaz != QLatin1String("NapovedaZobrazeniDat")) {
        // The browser's own data set, open, at its current record.
        QCOMPARE(v.dataSet, m_okno->ADODataSet1);
        QVERIFY(v.otevreny);
        QCOMPARE(v.recNo, 2);
    }
    QVERIFY(m_okno->isVisible());
}

void TestZobrazeniDat::commandErrorsAreReported_data()
{
    QTest::addColumn<QString>("akce");
    QTest::addColumn<QString>("prikaz");
    // Chooses the exception type the host throws: DataError, or a plain std::runtime_error. Both
    // must end in the same kind of message box.
    QTest::addColumn<bool>("dataError");
    QTest::addColumn<QString>("zprava");

    QTest::newRow("search module missing") << "Akce_Hledat"
                                           << "Hledat" << false << "Nemôže načítať DLL!";
    QTest::newRow("table print fails") << "Akce_TiskTabulky"
                                       << "SpustSestavuStandard" << false << "Šablónu sa nepodarilo načítať";
    QTest::newRow("export reads a damaged record") << "Akce_Export"
                                                   << "ExportujData" << true << "Záznam 3 sa nedá prečítať";
    QTest::newRow("help fails") << "Akce_Napoveda"
                                << "NapovedaZobrazeniDat" << false << "Prehliadač chýba";
}

void TestZobrazeniDat::commandErrorsAreReported()
{
    QFETCH(QString, akce);
    QFETCH(QString, prikaz);
    QFETCH(bool, dataError);
    QFETCH(QString, zprava);

    QVERIFY(otevri("browser_many"));
    m_okno->ADODataSet1->setRecNo(3);
    // The lambda refers to locals of this function, so no command may run through the host once
    // the test has returned.
    m_host->pri = [&](const QString& volany, DataSet*) {
        if (volany != prikaz)
            return;
        if (dataError)
            throw DataError(zprava);
        // toStdString() encodes as UTF-8, so the accented messages only match below if the
        // reporting side decodes what() as UTF-8 too.
        throw std::runtime_error(zprava.toStdString());
    };
    // Must be created before the trigger, which does not return until the message box has been
    // closed.
    ModalCapture chyba;
    m_okno->findChild<QAction*>(akce)->trigger();

    QVERIFY(chyba.seen());
    // Further boxes would be closed as well but counted, so 1 means the error was reported just
    // once.
    QCOMPARE(chyba.count(), 1);
    QCOMPARE(chyba.objectName, QStringLiteral("MessageBox"));
    QCOMPARE(chyba.title, QStringLiteral("Omnira - kontrolník"));
    // Only the start is compared, so the box may add details after the message.
    QVERIFY2(chyba.text.startsWith(zprava), qPrintable(chyba.text));
    QVERIFY(m_okno->isVisible());
    QVERIFY(m_okno->ADODataSet1->isOpen());
    // A failed command leaves the user where they were: the window visible, the set open and still
    // on record 3.
    QCOMPARE(m_okno->ADODataSet1->recNo(), 3);
}

void TestZobrazeniDat::exportWithClosedDataSet()
{
    QVERIFY(otevri("browser_many"));
    // Closed directly on the data set while the window stays open, which leaves the export command
    // with nothing to export.
    m_okno->ADODataSet1->close();
    ModalCapture info;
    QTest::keyClick(m_okno.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    QVERIFY(info.seen());
    QCOMPARE(info.text, QStringLiteral("Nie je otvorený dataset..."));
    QCOMPARE(info.title, QStringLiteral("Omnira - kontrolník"));
    // The browser answers by itself; the export never reaches the host.
    QVERIFY(m_host->volani.isEmpty());
    QVERIFY(m_okno->isVisible());
}

void TestZobrazeniDat::dataSetThatCannotOpen_data()
{
    QTest::addColumn<QString>("databaze");
    // The name the error has to mention. For the saved query this is the table missing underneath
    // it, not the table name in the browser's own SELECT.
    QTest::addColumn<QString>("jmeno");

    QTest::newRow("no such table") << "browser_no_table"
                                   << "TerminyMereni";
    QTest::newRow("saved query over a missing table") << "browser_query_missing"
                                                      << "ChybajucaTabulka";
}

void TestZobrazeniDat::dataSetThatCannotOpen()
{
    QFETCH(QString, databaze);
    QFETCH(QString, jmeno);

    // Opening still succeeds: the error box raised during construction was closed inside otevri()
    // and its text kept in m_chybaPriOtevreni.
    QVERIFY(otevri(databaze.toUtf8().constData()));
    QVERIFY2(m_chybaPriOtevreni.contains(jmeno), qPrintable(m_chybaPriOtevreni));
    QVERIFY(m_okno->isVisible());
    QVERIFY(!m_okno->ADODataSet1->isOpen());
    // A closed set looks different from an empty table: the counter lacks the word Záznam and all
    // four navigation commands are enabled, where an empty table gives "Záznam: 0 z 0" and
    // disables them.
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("0 z 0"));
    QCOMPARE(navigationStates(), (QList<bool>{true, true, true, true}));
    QCOMPARE(m_okno->DBGrid1->model()->columnCount(), 0);
    QCOMPARE(m_okno->DBGrid2->model()->rowCount(), 0);
    QVERIFY(m_okno->Ed_Nazev->text().isEmpty());

    // Navigation fails with the data layer's error; the window stays.
    {
        // Each capture has its own block, so its timer is gone before the next one starts. With
        // two alive, the older could close the box before the newer had recorded it.
        ModalCapture chyba;
        QTest::mouseClick(m_okno->Tl_Vpred, Qt::LeftButton);
        QVERIFY(chyba.seen());
        QVERIFY(!chyba.text.isEmpty());
    }
    QVERIFY(m_okno->isVisible());
    {
        ModalCapture info;
        m_okno->Akce_Export->trigger();
        QCOMPARE(info.text, QStringLiteral("Nie je otvorený dataset..."));
    }
    QVERIFY(m_host->volani.isEmpty());
    // Both listings still work.
    const QString vlastnosti = TZobrazeniDat::TextVlastnosti(*m_okno->ADODataSet1);
    // With no fields available the listing keeps its headings and the SQL text, and the rows
    // between them are missing.
    QCOMPARE(vlastnosti, QStringLiteral("Vlastnosti tabulky - dataset podle SQL dotazu\r\n"
                                        "=============================================\r\n"
                                        "\r\n"
                                        " Č.   Název pole               Datový typ     Vel\r\n"
                                        "\r\n"
                                        "\r\n"
                                        "\r\n"
                                        "SQL dotaz\r\n"
                                        "=========\r\n"
                                        "\r\n"
                                        "SELECT * FROM TerminyMereni\r\n"
                                        "\r\n"));
    const QStringList radky = m_okno->TextVypisuZaznamu().split(QStringLiteral("\r\n"));
    // split() also returns the piece after the last separator, so 15 parts mean 14 line breaks.
    // The labels are there even though no record can supply the values.
    QCOMPARE(radky.size(), 15);
    QCOMPARE(radky[0], QStringLiteral("Názov: "));
    QCOMPARE(radky[13], QStringLiteral("Dátum příští revize: "));
}

void TestZobrazeniDat::minimisingMinimisesProgram_data()
{
    QTest::addColumn<int>("stav");
    QTest::addColumn<bool>("hlavniMinimalizovane");

    // Only minimising is passed on to the main window; maximising the browser must leave it as it
    // was.
    QTest::newRow("minimise") << int(Qt::WindowMinimized) << true;
    QTest::newRow("maximise") << int(Qt::WindowMaximized) << false;
}

void TestZobrazeniDat::minimisingMinimisesProgram()
{
    QFETCH(int, stav);
    QFETCH(bool, hlavniMinimalizovane);

    QVERIFY(otevri("browser_many"));
    QWidget* hlavni = m_host->HlavniOkno();
    // The host creates its main window hidden, so it is shown and waited for before its window
    // state is examined.
    hlavni->show();
    QVERIFY(QTest::qWaitForWindowExposed(hlavni));
    m_okno->setWindowState(Qt::WindowState(stav));

    // The window system may deliver state changes later, so this waits for the main window to
    // follow.
    QTRY_COMPARE(hlavni->isMinimized(), hlavniMinimalizovane);
    QCOMPARE(m_okno->isMinimized(), hlavniMinimalizovane);
    QVERIFY(m_okno->isVisible());
    QVERIFY(m_okno->ADODataSet1->isOpen());
}

void TestZobrazeniDat::escClosesAndNextOpeningStartsAfresh()
{
    QVERIFY(otevri("browser_many"));
    m_okno->ADODataSet1->setRecNo(4);
    m_okno->Akce_Prepinac->trigger();
    QTest::keyClick(m_okno->DBGrid1, Qt::Key_Escape);
    QVERIFY(!m_okno->isVisible());
    // Closing also closes the data set, although the window object itself is still alive at this
    // point.
    QVERIFY(!m_okno->ADODataSet1->isOpen());

    // The new window is built before the assignment destroys the old one, so for a moment both
    // exist on the same host. Page, record and counter must come from a fresh start and not from
    // record 4 on the table page.
    m_okno = std::make_unique<TZobrazeniDat>(*m_host);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    QCOMPARE(m_okno->Notebook1->currentIndex(), 0);
    QCOMPARE(m_okno->Tl_Prepinac->text(), QStringLiteral("Tabulka"));
    QCOMPARE(m_okno->ADODataSet1->recNo(), 1);
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: 1 z 5"));

    // The title bar's close button goes the same way.
    m_okno->close();
    QVERIFY(!m_okno->ADODataSet1->isOpen());
}

// Typing into an edit or a table cell changes nothing, and the file is never written.
void TestZobrazeniDat::nothingCanBeChanged()
{
    const QString soubor = fixture("browser_many");
    // The hash and the modification time are taken before the database is opened, so that changes
    // made merely by opening it would show as well.
    const QByteArray predtim = fileHash(soubor);
    const QDateTime zmeneno = QFileInfo(soubor).lastModified();
    QVERIFY(!predtim.isEmpty());

    QVERIFY(otevri("browser_many"));
    m_okno->Ed_Nazev->setFocus();
    QTRY_VERIFY(m_okno->Ed_Nazev->hasFocus());
    QTest::keyClicks(m_okno->Ed_Nazev, QStringLiteral("xyz"));
    // Backspace tries deletion as well as the typing above; a read-only edit ignores both.
    QTest::keyClick(m_okno->Ed_Nazev, Qt::Key_Backspace);
    QCOMPARE(m_okno->Ed_Nazev->text(), QStringLiteral("Vŕtačka Bosch"));

    m_okno->Akce_Prepinac->trigger();
    DBGrid* grid = m_okno->DBGrid1;
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    const QModelIndex bunka = grid->model()->index(0, 1);
    // Double click, F2 and plain typing are the usual ways to start editing in a Qt item view, and
    // Return would commit the editor.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(bunka).center());
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, QStringLiteral("abc"));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(!(grid->model()->flags(bunka) & Qt::ItemIsEditable));
    // Qt's default editor for a text cell is a line edit placed inside the view, so finding none
    // means that no editor was left open.
    QVERIFY(grid->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(bunka.data().toString(), QStringLiteral("Vŕtačka Bosch"));

    m_okno->close();
    // Window and host are freed here and not left to cleanup(), so that anything written while the
    // connection closes is already in the file when it is read. The later reset of the empty
    // pointers does nothing.
    m_okno.reset();
    m_host.reset();
    // The hash catches changed content; the time catches a rewrite with the same bytes.
    QCOMPARE(fileHash(soubor), predtim);
    QCOMPARE(QFileInfo(soubor).lastModified(), zmeneno);
}

QTEST_MAIN(TestZobrazeniDat)
#include "TestZobrazeniDat.moc"
