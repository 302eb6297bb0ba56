/*
 * Checks the message boxes for questions, information, warnings and error reports by answering
 * them as a user would. Each of these calls blocks until its box closes, so drive sets up a
 * ModalDriver callback first, then makes the call. While the box is open the callback copies its
 * properties into a Seen and sends the chosen Answer, which lets the call return. The test then
 * compares the copy and, for questions, the returned code. The application display name set in
 * initTestCase is shared state: it is the title expected wherever the caption is empty.
 */
#include "Dialogy.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// What a test saw of the box before answering it.
struct Seen
{
    // The values are copied because the box may no longer exist when the test compares them.
    QString title;
    QString text;
    // The starting values of icon, default button, modality and text format differ from those the
    // tests expect, so a record that was never filled in fails the comparisons.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat format = Qt::AutoText;
    // Held for comparing addresses; the tests do not use it to reach the widget.
    QWidget* owner = nullptr;
};

// The ways a user can end a box. The Click values name a particular button, which the box must
// offer.
enum class Answer { Enter, Escape, CloseBox, ClickYes, ClickNo, ClickCancel, ClickOk };

void sendKey(QWidget* box, Qt::Key key)
{
    // Where the user's key would go: the focused button, else the box.
    QWidget* target = QApplication::focusWidget();
    // The focus may still be in another window, such as the one behind the box. A key sent there
    // would not answer the box, so the focused widget is used only when it lies inside the box.
    QTest::keyClick(target && box->isAncestorOf(target) ? target : box, key);
}

// Must end with the box closed, or the call that opened it keeps waiting. QMessageBox::button
// returns null for a button the box lacks, so a Click value may be combined only with a kind that
// shows that button.
void answer(QMessageBox* box, Answer how)
{
    switch (how) {
    case Answer::Enter:
        sendKey(box, Qt::Key_Return);
        break;
    case Answer::Escape:
        sendKey(box, Qt::Key_Escape);
        break;
    case Answer::CloseBox:
        // Takes the same path as the close button of the window frame: no button is clicked, and
        // QMessageBox reports its escape button as the answer.
        box->close();
        break;
    case Answer::ClickYes:
        box->button(QMessageBox::Yes)->click();
        break;
    case Answer::ClickNo:
        box->button(QMessageBox::No)->click();
        break;
    case Answer::ClickCancel:
        box->button(QMessageBox::Cancel)->click();
        break;
    case Answer::ClickOk:
        box->button(QMessageBox::Ok)->click();
        break;
    }
}

// Runs call, which shows one box; records the box and answers it.
template <typename Call> Seen drive(Answer how, Call call, bool* stillOpen = nullptr)
{
    Seen seen;
    QPointer<QMessageBox> shown;
    ModalDriver driver([&](QWidget* modal) {
        // Another kind of modal widget is not recorded or answered here, because the cast gives
        // null for it.
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        shown = box;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // Turns the button pointer into its enum value, which stays meaningful after the box is
        // gone. Without a default button the result is NoButton.
        seen.defaultButton = box->standardButton(box->defaultButton());
        seen.modality = box->windowModality();
        seen.format = box->textFormat();
        seen.owner = box->parentWidget();
        // Comes last because answering closes the box; the properties have to be read while it is
        // still open.
        answer(box, how);
    });
    // Blocks in the event loop of the box. The callback above runs inside this call, so seen is
    // complete once it returns.
    call();
    if (stillOpen)
        *stillOpen = !shown.isNull();
    // QVERIFY2 contains a plain return, which would not compile in a function that returns Seen.
    // The lambda gives it a void function to leave; a failure is recorded, and drive still returns
    // what it has.
    [&] {
        QVERIFY2(driver.handled(), "no message box was shown");
        QVERIFY2(!driver.timedOut(), "the box did not close on the answer");
    }();
    return seen;
}

} // namespace

// Makes the types usable as test data columns. The macro specialises a Qt template, so it has to
// stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
    }

    // The kind decides two things: odd kinds show the question icon and even ones the warning
    // icon, while 3 and 4 add Cancel to Yes and No. The rows alternate between a given and an
    // empty caption, so both title rules are covered for both button sets.
    void questionBoxLooks_data()
    {
        QTest::addColumn<quint8>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");

        const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
        const QMessageBox::StandardButtons yesNoCancel = yesNo | QMessageBox::Cancel;
        const QString title = QStringLiteral("Omnira - kontrolník");
        QTest::newRow("kind 1, caption given") << quint8(1) << QStringLiteral("Otázka")
                                               << QStringLiteral("Otázka") << QMessageBox::Question << yesNo;
        QTest::newRow("kind 2, empty caption gives the title")
            << quint8(2) << QString() << title << QMessageBox::Warning << yesNo;
        QTest::newRow("kind 3, caption given")
            << quint8(3) << QStringLiteral("Varovanie") << QStringLiteral("Varovanie")
            << QMessageBox::Question << yesNoCancel;
        QTest::newRow("kind 4, empty caption gives the title")
            << quint8(4) << QString() << title << QMessageBox::Warning << yesNoCancel;
    }

    void questionBoxLooks()
    {
        QFETCH(quint8, kind);
        QFETCH(QString, caption);
        QFETCH(QString, expectedTitle);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QMessageBox::StandardButtons, buttons);

        const QString text = QStringLiteral("Súbor už existuje.\r\nChcete ho prepísať?");
        // No expected answer is -1, so the check for 6 (Yes) also proves that the call returned a
        // value.
        int result = -1;
        const Seen seen = drive(Answer::ClickYes,
                                [&] { result = PolozDotaz(caption, text, static_cast<std::uint8_t>(kind)); });
        QCOMPARE(seen.title, expectedTitle);
        QCOMPARE(seen.icon, icon);
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, QMessageBox::No);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // CR LF breaks the line; no carriage return is left to show as a stray glyph.
        QCOMPARE(seen.text, QStringLiteral("Súbor už existuje.\nChcete ho prepísať?"));
        QCOMPARE(result, 6);
    }

    // Expected codes are 6 for Yes, 7 for No and 2 for Cancel. Enter gives 7 for each kind because
    // No is the default button. Escape and closing the box give 2 where Cancel exists and 7 where
    // it does not: kind 2 answers 7, kind 3 answers 2.
    void questionAnswers_data()
    {
        QTest::addColumn<quint8>("kind");
        QTest::addColumn<Answer>("how");
        QTest::addColumn<int>("expected");

        for (quint8 kind = 1; kind <= 4; ++kind) {
            const bool withCancel = kind >= 3;
            const char* escapeAnswer = withCancel ? "Cancel" : "No";
            QTest::addRow("kind %d, Enter at once answers No", kind) << kind << Answer::Enter << 7;
            QTest::addRow("kind %d, Yes", kind) << kind << Answer::ClickYes << 6;
            QTest::addRow("kind %d, No", kind) << kind << Answer::ClickNo << 7;
            QTest::addRow("kind %d, Escape answers %s", kind, escapeAnswer)
                << kind << Answer::Escape << (withCancel ? 2 : 7);
            QTest::addRow("kind %d, close box answers %s", kind, escapeAnswer)
                << kind << Answer::CloseBox << (withCancel ? 2 : 7);
            // Kinds 1 and 2 have no Cancel button, and clicking it in answer would dereference
            // null.
            if (withCancel)
                QTest::addRow("kind %d, Cancel", kind) << kind << Answer::ClickCancel << 2;
        }
    }

    void questionAnswers()
    {
        QFETCH(quint8, kind);
        QFETCH(Answer, how);
        QFETCH(int, expected);

        int result = -1;
        drive(how, [&] { result = PolozDotaz(QStringLiteral("Otázka"), QStringLiteral("Áno?"), kind); });
        QCOMPARE(result, expected);
    }

    // 0 and 5 lie just outside the valid range 1 to 4, and 255 is the largest value the type can
    // hold.
    void unknownKindShowsNothing_data()
    {
        QTest::addColumn<quint8>("kind");
        QTest::newRow("0") << quint8(0);
        QTest::newRow("5") << quint8(5);
        QTest::newRow("255") << quint8(255);
    }

    // An unknown kind must return 0, which differs from the codes for Yes, No and Cancel, without
    // opening a box.
    void unknownKindShowsNothing()
    {
        QFETCH(quint8, kind);
        bool opened = false;
        ModalDriver driver([&](QWidget* modal) {
            opened = true;
            // Closes a window that should not have appeared, so that the test fails on its checks
            // instead of hanging in the call.
            modal->close();
        });
        QCOMPARE(PolozDotaz(QStringLiteral("Otázka"), QStringLiteral("Text"), kind), 0);
        // Keeps the event loop running for a moment, so a box opened with a delay would still be
        // noticed before the checks.
        QTest::qWait(20);
        QVERIFY(!opened);
        QVERIFY(!driver.handled());
    }

    // The two flags pick the function: warning selects ZobrazVarovani, otherwise captionForm
    // chooses between ZobrazInfo with and without a caption. The rows also vary the answer, since
    // Enter, Escape, closing and clicking OK must each end a box with one button.
    void informationAndWarning_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("captionForm");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<Answer>("how");

        const QString title = QStringLiteral("Omnira - kontrolník");
        QTest::newRow("info, text only, empty text")
            << false << false << QString() << QString() << title << Answer::Enter;
        QTest::newRow("info, empty caption")
            << false << true << QString() << QStringLiteral("Hotovo") << title << Answer::ClickOk;
        QTest::newRow("info, caption given")
            << false << true << QStringLiteral("Export") << QStringLiteral("Hotovo")
            << QStringLiteral("Export") << Answer::Escape;
        QTest::newRow("warning, empty caption")
            << true << true << QString()
            << QStringLiteral("Selhalo připojení k databázi. Aplikace bude ukončena.") << title
            << Answer::CloseBox;
        QTest::newRow("warning, caption given, markup shown as text")
            << true << true << QStringLiteral("Upozornenie") << QStringLiteral("<b>Chýba</b> súbor")
            << QStringLiteral("Upozornenie") << Answer::Enter;
    }

    void informationAndWarning()
    {
        QFETCH(bool, warning);
        QFETCH(bool, captionForm);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, expectedTitle);
        QFETCH(Answer, how);

        const Seen seen = drive(how, [&] {
            if (warning)
                ZobrazVarovani(caption, text);
            else if (captionForm)
                ZobrazInfo(caption, text);
            else
                ZobrazInfo(text);
        });
        QCOMPARE(seen.title, expectedTitle);
        QCOMPARE(seen.text, text);
        // The text property returns the markup unchanged whatever the format is, so this check is
        // what shows that the tags appear as written and are not rendered as bold.
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, warning ? QMessageBox::Warning : QMessageBox::Information);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }

    // Changes the display name between two calls; a title cached at the first call would show up
    // as the old name in the second box.
    void titleIsReadOnEveryCall()
    {
        const QString original = QApplication::applicationDisplayName();
        QApplication::setApplicationDisplayName(QStringLiteral("Prvý titulok"));
        const Seen first = drive(Answer::Enter, [] { ZobrazInfo(QStringLiteral("a")); });
        QApplication::setApplicationDisplayName(QStringLiteral("Druhý titulok"));
        const Seen second = drive(Answer::Enter, [] { PolozDotaz(QString(), QStringLiteral("b"), 1); });
        const QString fromHelper = TitulekAplikace();
        // Put back before the comparisons, because a failing one leaves the function and the later
        // error report test expects the original title.
        QApplication::setApplicationDisplayName(original);
        QCOMPARE(first.title, QStringLiteral("Prvý titulok"));
        QCOMPARE(second.title, QStringLiteral("Druhý titulok"));
        QCOMPARE(fromHelper, QStringLiteral("Druhý titulok"));
    }

    void ownedByTheActiveWindow()
    {
        QWidget mainWindow;
        mainWindow.setWindowTitle(QStringLiteral("Hlavné okno"));
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
        // The box should take the active window as its parent, so activation, which the window
        // system may grant with a delay, has to be complete before the call.
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

        const Seen seen = drive(Answer::Enter, [] { ZobrazVarovani(QString(), QStringLiteral("Pozor")); });
        QCOMPARE(seen.owner, &mainWindow);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // The box gives the window back once it has closed.
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    }

    // The rows pin down a rule based on the last character: a full stop is added only if that
    // character sorts after the full stop, 0x2E. An exclamation mark (0x21) or hyphen (0x2D) gets
    // none, while a slash (0x2F) or question mark (0x3F) does, so the rule is not about
    // punctuation in general.
    void errorReportAddsFullStop_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");

        QTest::newRow("letter") << QStringLiteral("Tabuľka neexistuje")
                                << QStringLiteral("Tabuľka neexistuje.");
        QTest::newRow("digit") << QStringLiteral("Chyba 42") << QStringLiteral("Chyba 42.");
        QTest::newRow("full stop stays single") << QStringLiteral("Chyba.") << QStringLiteral("Chyba.");
        QTest::newRow("exclamation mark sorts before")
            << QStringLiteral("Chyba!") << QStringLiteral("Chyba!");
        QTest::newRow("closing parenthesis sorts before") << QStringLiteral("(x)") << QStringLiteral("(x)");
        QTest::newRow("hyphen sorts before") << QStringLiteral("a-") << QStringLiteral("a-");
        QTest::newRow("space sorts before") << QStringLiteral("a ") << QStringLiteral("a ");
        QTest::newRow("line break sorts before") << QStringLiteral("a\r\n") << QStringLiteral("a\n");
        QTest::newRow("slash sorts after") << QStringLiteral("C:/") << QStringLiteral("C:/.");
        QTest::newRow("question mark sorts after") << QStringLiteral("Prečo?") << QStringLiteral("Prečo?.");
        QTest::newRow("accented letter is a high byte")
            << QStringLiteral("Chýba súbor č") << QStringLiteral("Chýba súbor č.");
        // The byte must be compared as unsigned: 0x80 is 128 and sorts after 0x2E, whereas as a
        // signed char it would be -128 and the full stop would be missing.
        QTest::newRow("euro sign is byte 0x80") << QStringLiteral("10 €") << QStringLiteral("10 €.");
        // The replacement by a question mark (0x3F) counts only for the comparison; the box must
        // still show the original character.
        QTest::newRow("character outside the code page is ?") << QStringLiteral("☃") << QStringLiteral("☃.");
        // There is no last character to look at, so nothing is added.
        QTest::newRow("empty stays empty") << QString() << QString();
    }

    void errorReportAddsFullStop()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        const Seen seen = drive(Answer::Enter, [&] { ZobrazChybu(error); });
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, QStringLiteral("Omnira - kontrolník"));
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "TestMessageBoxes.moc"
