/*
 * Drives the modal date picker with simulated mouse and keyboard input and checks its layout, when
 * Ok becomes enabled, and what VyberDatum returns. VyberDatum blocks while the picker is open, so
 * a ModalDriver is set up before each call and its action finds the widgets through partsOf(),
 * operates them and closes the window. Results are carried out in locals and asserted after the
 * call. The cases together fix one rule: only a mouse click on a day enables Ok, and only Ok with
 * a different day changes the caller's date.
 */
#include "Dialogy.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Ways to end the picker. The first two accept the choice, the other three abandon it.
enum class Close { OkButton, EnterKey, StornoButton, EscapeKey, CloseBox };

// Widgets of the open picker, looked up by object name. The pointers are not owned and are valid
// only inside the driver action.
struct Parts
{
    QWidget* window = nullptr;
    QCalendarWidget* calendar = nullptr;
    QFrame* strip = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* storno = nullptr;

    // Must be true before the members are used without a null check, as close() does.
    bool complete() const { return window && calendar && strip && ok && storno; }
};

Parts partsOf(QWidget* window)
{
    Parts parts;
    parts.window = window;
    parts.calendar = window->findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"));
    parts.strip = window->findChild<QFrame*>(QStringLiteral("Shape1"));
    parts.ok = window->findChild<QPushButton*>(QStringLiteral("Tl_Ok"));
    parts.storno = window->findChild<QPushButton*>(QStringLiteral("Tl_Storno"));
    return parts;
}

// The day grid is an inner view of QCalendarWidget without a public accessor, so it is searched
// for by type.
QTableView* calendarView(QCalendarWidget* calendar)
{
    return calendar->findChild<QTableView*>();
}

// Clicks the cell of a day of the shown month with the mouse; the days 15 to 22 appear once in
// every month's grid, so they name their cell unambiguously.
bool clickDay(QCalendarWidget* calendar, int day)
{
    QTableView* view = calendarView(calendar);
    if (!view)
        return false;
    QModelIndex cell;
    int found = 0;
    const QAbstractItemModel* model = view->model();
    // Row 0 of the calendar's model holds the weekday names, so the days start at row 1.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index, Qt::DisplayRole).toString() == QString::number(day)) {
                cell = index;
                ++found;
            }
        }
    }
    // The model may also carry a column of week numbers. One equal to the day would make a second
    // match, and then nothing is clicked rather than the wrong cell. February 2023 lies around
    // weeks 5 to 10, clear of the days 15 to 22.
    if (found != 1)
        return false;
    // visualRect() is in viewport coordinates and the view receives its mouse input through the
    // viewport, so the click must go there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
    return true;
}

// Sends the key where real typing would arrive. A focused widget outside the picker is ignored in
// favour of the window, so the key cannot end up in another window.
void pressKey(QWidget* window, Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && window->isAncestorOf(target) ? target : window, key);
}

// Needs a complete Parts, since the buttons are used unchecked. The two key variants rely on the
// picker to turn Return and Escape into accept and cancel.
void close(const Parts& parts, Close how)
{
    switch (how) {
    case Close::OkButton:
        QTest::mouseClick(parts.ok, Qt::LeftButton);
        break;
    case Close::EnterKey:
        pressKey(parts.window, Qt::Key_Return);
        break;
    case Close::StornoButton:
        QTest::mouseClick(parts.storno, Qt::LeftButton);
        break;
    case Close::EscapeKey:
        pressKey(parts.window, Qt::Key_Escape);
        break;
    case Close::CloseBox:
        parts.window->close();
        break;
    }
}

} // namespace

// Lets addColumn() and QFETCH carry Close values through QVariant. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Close)

class TestDatePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A calendar takes its day names and first weekday from the default locale, so it is fixed
        // before any picker is created.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("caption of the reports") << QStringLiteral("Datum");
        // An application display name is set, yet an empty caption must not be replaced by it.
        QTest::newRow("empty caption stays empty") << QString();
    }

    void layout()
    {
        QFETCH(QString, caption);

        // Starts with a text that neither row expects, so an unset title cannot pass for the empty
        // caption.
        QString title = QStringLiteral("-");
        QSize outer, client;
        bool fixed = false;
        QRect calendarRect, stripRect, okRect, stornoRect;
        QDate shown;
        QString okText, stornoText;
        bool okEnabled = true, okDefault = false;
        QColor background, stripColour;
        bool stripUnderButtons = false;
        ModalDriver driver([&](QWidget* window) {
            const Parts parts = partsOf(window);
            title = window->windowTitle();
            outer = window->frameGeometry().size();
            // Size without the frame. Child positions are relative to this area, and the frame's
            // thickness depends on the platform, so the expected positions below are computed from
            // it.
            client = window->size();
            fixed = window->minimumSize() == window->maximumSize();
            background = window->palette().color(QPalette::Window);
            if (parts.complete()) {
                calendarRect = parts.calendar->geometry();
                stripRect = parts.strip->geometry();
                okRect = parts.ok->geometry();
                stornoRect = parts.storno->geometry();
                shown = parts.calendar->selectedDate();
                okText = parts.ok->text();
                stornoText = parts.storno->text();
                okEnabled = parts.ok->isEnabled();
                okDefault = parts.ok->isDefault();
                stripColour = parts.strip->palette().color(QPalette::Window);
                const QObjectList children = window->children();
                // Siblings are stacked in the order of the child list, later ones on top. The
                // strip must come before both buttons or it would cover them.
                stripUnderButtons = children.indexOf(parts.strip) < children.indexOf(parts.ok) &&
                                    children.indexOf(parts.strip) < children.indexOf(parts.storno);
            }
            window->close();
        });
        QDate date(2023, 2, 15);
        QVERIFY(!VyberDatum(date, caption));
        QVERIFY(driver.handled());

        QCOMPARE(title, caption);
        QCOMPARE(outer, QSize(210, 241));
        QVERIFY(fixed);
        QCOMPARE(background, QColor(Qt::white));
        QCOMPARE(calendarRect, QRect(8, 8, 191, 154));
        QCOMPARE(shown, QDate(2023, 2, 15));
        // The strip fills the bottom 41 pixels. The buttons are 25 high and end 7 above the bottom
        // edge, which leaves 9 above them: 9 + 25 + 7 = 41.
        QCOMPARE(stripRect, QRect(0, client.height() - 41, client.width(), 41));
        QCOMPARE(stripColour, QApplication::palette().color(QPalette::Button));
        QVERIFY(stripUnderButtons);
        QCOMPARE(okRect, QRect(16, client.height() - 25 - 7, 75, 25));
        QCOMPARE(stornoRect, QRect(112, client.height() - 25 - 7, 75, 25));
        QCOMPARE(okText, QStringLiteral("Ok"));
        QCOMPARE(stornoText, QStringLiteral("Storno"));
        QVERIFY(!okEnabled);
        // Ok is the default button from the start although it is still disabled, so Enter works as
        // soon as a click enables it.
        QVERIFY(okDefault);
    }

    void closingWithoutOkGivesFalse_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addColumn<bool>("clickFirst");
        QTest::newRow("Storno") << Close::StornoButton << false;
        QTest::newRow("Escape") << Close::EscapeKey << false;
        QTest::newRow("close box") << Close::CloseBox << false;
        QTest::newRow("Storno after picking a day") << Close::StornoButton << true;
        QTest::newRow("Escape after picking a day") << Close::EscapeKey << true;
        QTest::newRow("close box after picking a day") << Close::CloseBox << true;
    }

    // Picking a day moves the calendar to the 20th, but without Ok the caller's date must remain
    // the 15th and the result false.
    void closingWithoutOkGivesFalse()
    {
        QFETCH(Close, how);
        QFETCH(bool, clickFirst);

        bool clicked = false;
        QDate shownAtClose;
        ModalDriver driver([&](QWidget* window) {
            const Parts parts = partsOf(window);
            // Without all the parts, close() could not be used. The window is closed here, and the
            // comparison of shownAtClose then fails because that date stays null.
            if (!parts.complete()) {
                window->close();
                return;
            }
            if (clickFirst)
                clicked = clickDay(parts.calendar, 20);
            shownAtClose = parts.calendar->selectedDate();
            close(parts, how);
        });
        QDate date(2023, 2, 15);
        QVERIFY(!VyberDatum(date, QStringLiteral("Datum")));
        QVERIFY(driver.handled());
        QVERIFY(!driver.timedOut());
        // Confirms that the day was really clicked in the rows that ask for it; otherwise they
        // would only repeat the plain cases.
        QCOMPARE(clicked, clickFirst);
        QCOMPARE(shownAtClose, clickFirst ? QDate(2023, 2, 20) : QDate(2023, 2, 15));
        QCOMPARE(date, QDate(2023, 2, 15));
    }

    void enterBeforeAnyClickDoesNothing()
    {
        bool stillOpen = false;
        bool okEnabled = true;
        ModalDriver driver([&](QWidget* window) {
            const Parts parts = partsOf(window);
            // Return is tried twice, first at the focused widget and then at the window itself, as
            // the two may handle it differently. Events are then processed so that a delayed close
            // would be noticed.
            pressKey(window, Qt::Key_Return);
            QTest::keyClick(window, Qt::Key_Return);
            QApplication::processEvents();
            stillOpen = window->isVisible();
            okEnabled = parts.ok && parts.ok->isEnabled();
            // Ends the modal call. The state has been read before this, since Escape closes the
            // picker.
            pressKey(window, Qt::Key_Escape);
        });
        QDate date(2023, 2, 15);
        QVERIFY(!VyberDatum(date, QStringLiteral("Datum")));
        QVERIFY(driver.handled());
        QVERIFY(stillOpen);
        QVERIFY(!okEnabled);
    }

    void keyboardChoiceLeavesOkDisabled()
    {
        QDate movedTo;
        bool okEnabled = true;
        bool stillOpen = false;
        ModalDriver driver([&](QWidget* window) {
            const Parts parts = partsOf(window);
            if (parts.complete() && calendarView(parts.calendar)) {
                QTableView* view = calendarView(parts.calendar);
                view->setFocus();
                // From the 15th, Right gives the 16th and Down adds a week, so the 23rd is
                // selected. Return and Space then try to confirm it, and neither may enable Ok or
                // close the picker.
                QTest::keyClick(view, Qt::Key_Right);
                QTest::keyClick(view, Qt::Key_Down);
                QTest::keyClick(view, Qt::Key_Return);
                QTest::keyClick(view, Qt::Key_Space);
                QApplication::processEvents();
                movedTo = parts.calendar->selectedDate();
                okEnabled = parts.ok->isEnabled();
                stillOpen = window->isVisible();
            }
            window->close();
        });
        QDate date(2023, 2, 15);
        QVERIFY(!VyberDatum(date, QStringLiteral("Datum")));
        QVERIFY(driver.handled());
        // Shows that the keys did reach the calendar; without this, a disabled Ok would prove
        // nothing.
        QCOMPARE(movedTo, QDate(2023, 2, 23));
        QVERIFY(!okEnabled);
        QVERIFY(stillOpen);
        QCOMPARE(date, QDate(2023, 2, 15));
    }

    void okAfterAClick_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<Close>("how");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QDate>("expectedDate");

        QTest::newRow("another day, Ok button") << 20 << Close::OkButton << true << QDate(2023, 2, 20);
        QTest::newRow("another day, Enter") << 22 << Close::EnterKey << true << QDate(2023, 2, 22);
        // A click on the day already selected does enable Ok, but accepting it gives false. The
        // result thus tells whether the date changed, not whether Ok was used.
        QTest::newRow("the same day gives false") << 15 << Close::OkButton << false << QDate(2023, 2, 15);
    }

    void okAfterAClick()
    {
        QFETCH(int, day);
        QFETCH(Close, how);
        QFETCH(bool, expected);
        QFETCH(QDate, expectedDate);

        bool enabledBefore = true;
        bool enabledAfter = false;
        ModalDriver driver([&](QWidget* window) {
            const Parts parts = partsOf(window);
            if (parts.complete()) {
                enabledBefore = parts.ok->isEnabled();
                if (clickDay(parts.calendar, day))
                    enabledAfter = parts.ok->isEnabled();
                // Accepting works only with Ok enabled. If the click did not enable it, the window
                // is closed directly and the enabledAfter check reports the failure without
                // waiting for the time limit.
                if (enabledAfter) {
                    close(parts, how);
                    return;
                }
            }
            window->close();
        });
        QDate date(2023, 2, 15);
        const bool result = VyberDatum(date, QStringLiteral("Datum"));
        QVERIFY(driver.handled());
        QVERIFY(!driver.timedOut());
        QVERIFY(!enabledBefore);
        QVERIFY(enabledAfter);
        QCOMPARE(result, expected);
        QCOMPARE(date, expectedDate);
    }

    // VyberDatum is given no parent window, so the main window has to be shown and active before
    // the call for the picker to be placed over it.
    void centredOverTheOwnerAndGoneAfterwards()
    {
        QWidget mainWindow;
        mainWindow.setFixedSize(575, 341);
        mainWindow.move(40, 30);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

        QPoint centre;
        QPointer<QWidget> picker;
        ModalDriver driver([&](QWidget* window) {
            picker = window;
            centre = window->frameGeometry().center();
            window->close();
        });
        QDate date(2023, 2, 15);
        VyberDatum(date, QStringLiteral("Datum"));
        QVERIFY(driver.handled());
        // Compares the frame centres of both windows; two pixels in total are allowed for rounding
        // to whole pixels.
        QVERIFY((centre - mainWindow.frameGeometry().center()).manhattanLength() <= 2);
        // The picker must be destroyed by the time the call returns, which sets the QPointer to
        // null.
        QVERIFY(picker.isNull());
    }
};

QTEST_MAIN(TestDatePicker)
#include "TestDatePicker.moc"
