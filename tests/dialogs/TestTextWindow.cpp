/*
 * Checks the modal text window that ZobrazText opens: its size and position, scroll bars,
 * wrapping, font and editing. The call blocks until the window closes, so a ModalDriver callback
 * inspects the window while it is open and then closes it. Most tests go through showAndRecord,
 * which copies the state into a Seen, types a few letters and returns the copy. The two tests
 * about long lines install their own callback, because they need the live caret, scroll bar or
 * text layout. The text field is found by its object name, Memo.
 */
#include "Dialogy.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// A copy of what the window looked like, needed because the window and its text field are
// destroyed by the time ZobrazText returns.
struct Seen
{
    QString title;
    QSize outerSize;
    QSize clientSize;
    QSize minimumSize;
    QSize maximumSize;
    QPoint outerCentre;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    QRect memoGeometry;
    QString memoText;
    int memoLines = 0;
    QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::NoWrap;
    // Neither policy is one the tests expect, which is always on or always off, so a record left
    // unfilled fails the scroll bar checks.
    Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded;
    QFont font;
    QFont windowFont;
    bool fixedPitch = false;
    bool readOnly = false;
    QString textAfterTyping;
};

// Relies on the window giving its text field the object name Memo; renaming it there breaks these
// tests. Returns null if there is no such child, and the callers check for that.
QPlainTextEdit* memoOf(QWidget* window)
{
    return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
}

// Opens the text window with the given arguments, records it, types into it and closes it.
Seen showAndRecord(const QString& caption, const QString& text, int width, int height, bool wrap, quint8 bars,
                   bool fixedFont, bool readOnly, QPointer<QWidget>* window = nullptr)
{
    Seen seen;
    ModalDriver driver([&](QWidget* modal) {
        // A QPointer becomes null when its widget is destroyed, so the caller can test for that
        // after the window has closed.
        if (window)
            *window = modal;
        seen.title = modal->windowTitle();
        // The frame geometry includes the title bar and borders, while size() on the next line is
        // the area inside them. Both are kept because the requested width and height apply to the
        // outer size.
        seen.outerSize = modal->frameGeometry().size();
        seen.clientSize = modal->size();
        seen.minimumSize = modal->minimumSize();
        seen.maximumSize = modal->maximumSize();
        seen.outerCentre = modal->frameGeometry().center();
        seen.flags = modal->windowFlags();
        seen.modality = modal->windowModality();
        seen.windowFont = modal->font();
        if (QPlainTextEdit* memo = memoOf(modal)) {
            seen.memoGeometry = memo->geometry();
            seen.memoText = memo->toPlainText();
            seen.memoLines = memo->blockCount();
            seen.wrap = memo->lineWrapMode();
            seen.horizontal = memo->horizontalScrollBarPolicy();
            seen.vertical = memo->verticalScrollBarPolicy();
            seen.font = memo->font();
            // QFontInfo describes the font actually used, while QFont holds the one asked for.
            // Where the requested family is not installed, this still tells whether the substitute
            // has a fixed pitch.
            seen.fixedPitch = QFontInfo(memo->font()).fixedPitch();
            seen.readOnly = memo->isReadOnly();
            memo->setFocus();
            // Typing starts at the end so that the result is simply the old text plus XYZ. It
            // comes after memoText has been read, which therefore holds the text as first shown.
            memo->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo, QStringLiteral("XYZ"));
            seen.textAfterTyping = memo->toPlainText();
        }
        modal->close();
    });
    // Blocks until the callback closes the window, so the record is complete when this returns.
    ZobrazText(caption, text, width, height, wrap, bars, fixedFont, readOnly);
    // The check macros contain a plain return, which needs a void function around it. After a
    // failure the record is still returned, with its starting values where nothing was read.
    [&] {
        QVERIFY2(driver.handled(), "the text window was not shown");
        QVERIFY(!driver.timedOut());
    }();
    return seen;
}

} // namespace

class TestTextWindow : public QObject
{
    Q_OBJECT

private slots:
    // The display name is the title expected for an empty caption.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
    }

    // The bars value selects the scroll bars: 0 both, 1 horizontal, 2 none, 3 vertical. Larger
    // values, tried here with 4 and 255, also show none. The last two columns spell out the
    // expected bars, so the test does not repeat that mapping.
    void arguments_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<quint8>("bars");
        QTest::addColumn<bool>("fixedFont");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<bool>("horizontalBar");
        QTest::addColumn<bool>("verticalBar");

        QTest::newRow("table properties: wrap, vertical bar, editable")
            << QStringLiteral("Vlastnosti tabulky TerminyMereni") << 500 << 350 << true << quint8(3) << true
            << false << QStringLiteral("Vlastnosti tabulky TerminyMereni") << false << true;
        QTest::newRow("record listing: no wrap, no bars, read-only")
            << QStringLiteral("Celkové hodnotenie") << 550 << 330 << false << quint8(2) << true << true
            << QStringLiteral("Celkové hodnotenie") << false << false;
        QTest::newRow("empty caption gives the title, both bars")
            << QString() << 400 << 300 << false << quint8(0) << false << true
            << QStringLiteral("Omnira - kontrolník") << true << true;
        QTest::newRow("horizontal bar only") << QStringLiteral("H") << 300 << 200 << false << quint8(1)
                                             << false << false << QStringLiteral("H") << true << false;
        QTest::newRow("kind 4 shows no bars") << QStringLiteral("4") << 300 << 200 << true << quint8(4)
                                              << false << false << QStringLiteral("4") << false << false;
        QTest::newRow("kind 255 shows no bars") << QStringLiteral("255") << 300 << 200 << true << quint8(255)
                                                << true << true << QStringLiteral("255") << false << false;
    }

    void arguments()
    {
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, wrap);
        QFETCH(quint8, bars);
        QFETCH(bool, fixedFont);
        QFETCH(bool, readOnly);
        QFETCH(QString, expectedTitle);
        QFETCH(bool, horizontalBar);
        QFETCH(bool, verticalBar);

        // Two CR LF pairs end two lines and leave an empty third one, hence the three blocks
        // expected below. Each pair must count as a single break.
        const QString text = QStringLiteral("Názov poľa     Typ\r\nEvidencneCislo WideString\r\n");
        const Seen seen = showAndRecord(caption, text, width, height, wrap, bars, fixedFont, readOnly);

        QCOMPARE(seen.title, expectedTitle);
        QCOMPARE(seen.outerSize, QSize(width, height));
        // Minimum, maximum and actual size being equal means that the user cannot resize the
        // window.
        QCOMPARE(seen.minimumSize, seen.clientSize);
        QCOMPARE(seen.maximumSize, seen.clientSize);
        QVERIFY(!(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                Qt::WindowContextHelpButtonHint)));
        QVERIFY(seen.flags & Qt::WindowCloseButtonHint);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centres are whole pixels and may be rounded differently for the window and the screen.
        // One pixel off on both axes gives a distance of 2, which is still accepted.
        QVERIFY2((seen.outerCentre - screenCentre).manhattanLength() <= 2, "the window is not centred");

        // The text field starts at the corner and fills the whole client area, leaving no margin.
        QCOMPARE(seen.memoGeometry, QRect(QPoint(0, 0), seen.clientSize));
        QCOMPARE(seen.memoText, QStringLiteral("Názov poľa     Typ\nEvidencneCislo WideString\n"));
        QCOMPARE(seen.memoLines, 3);
        QCOMPARE(seen.wrap, wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QCOMPARE(seen.horizontal, horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QCOMPARE(seen.vertical, verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QCOMPARE(seen.readOnly, readOnly);
        if (fixedFont) {
            // Looks at the requested family, not the one found on the system. If the list were
            // empty, value(0) would give an empty string and the comparison would fail without
            // reading past its end.
            QCOMPARE(seen.font.families().value(0), QStringLiteral("Courier New"));
            QCOMPARE(seen.font.pointSize(), 10);
            QVERIFY2(seen.fixedPitch, qPrintable(QFontInfo(seen.font).family()));
        } else {
            // Without the fixed font the text field must keep the family and size of the window
            // around it.
            QCOMPARE(seen.font.family(), seen.windowFont.family());
            QCOMPARE(seen.font.pointSizeF(), seen.windowFont.pointSizeF());
        }
        // Typing changes the memo only when it is editable.
        QCOMPARE(seen.textAfterTyping, readOnly ? seen.memoText : seen.memoText + QStringLiteral("XYZ"));
    }

    // Opens the same text twice. The letters typed into the first window must reach neither the
    // caller's string nor the second window, so ZobrazText is for viewing and does not return
    // edits.
    void editsAreLostOnClose()
    {
        const QString text = QStringLiteral("riadok 1\r\nriadok 2");
        const QString copy = text;
        const Seen first = showAndRecord(QStringLiteral("Vlastnosti"), text, 500, 350, true, 3, true, false);
        QVERIFY(first.textAfterTyping.endsWith(QStringLiteral("XYZ")));
        QCOMPARE(text, copy);
        const Seen second = showAndRecord(QStringLiteral("Vlastnosti"), text, 500, 350, true, 3, true, false);
        QCOMPARE(second.memoText, QStringLiteral("riadok 1\nriadok 2"));
    }

    void emptyText()
    {
        const Seen seen = showAndRecord(QString(), QString(), 300, 200, false, 2, true, true);
        QVERIFY(seen.memoText.isEmpty());
        // An empty document still has one block, so the count is 1 and not 0.
        QCOMPARE(seen.memoLines, 1);
    }

    // The call must destroy the window, not just hide it, and must leave no modal window that
    // would keep blocking input to the rest of the application.
    void windowIsGoneWhenTheCallReturns()
    {
        QPointer<QWidget> window;
        showAndRecord(QStringLiteral("x"), QStringLiteral("y"), 300, 200, false, 2, false, true, &window);
        QVERIFY(window.isNull());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void longLinesAreCutButReachable()
    {
        // Record listing settings: no wrap, no scroll bars. The caret still goes to the end of a
        // line wider than the window, and the view follows it.
        const QString longLine = QString(400, u'a') + QStringLiteral("KONIEC");
        // These starting values each fail a check below, so a missing text field cannot pass
        // unnoticed.
        int caret = -1;
        int scrolled = -1;
        bool barVisible = true;
        ModalDriver driver([&](QWidget* modal) {
            QPlainTextEdit* memo = memoOf(modal);
            if (memo) {
                memo->setFocus();
                // End goes to the end of the current line. The expected position is 400 + 6 = 406;
                // the short second line shows that the caret stopped there and did not run on to
                // the end of the text.
                QTest::keyClick(memo, Qt::Key_End);
                caret = memo->textCursor().position();
                // The scroll bar keeps its value while hidden, so it tells how far the view has
                // moved to follow the caret.
                scrolled = memo->horizontalScrollBar()->value();
                barVisible = memo->horizontalScrollBar()->isVisible();
            }
            modal->close();
        });
        ZobrazText(QStringLiteral("Celkové hodnotenie"), longLine + QStringLiteral("\r\nb"), 550, 330, false,
                   2, true, true);
        QVERIFY(driver.handled());
        QCOMPARE(caret, int(longLine.size()));
        QVERIFY(scrolled > 0);
        QVERIFY(!barVisible);
    }

    void wordWrapBreaksLongLines()
    {
        // 200 repeats of six characters make 1200 characters with no line break, far more than
        // fits across a window 500 pixels wide.
        const QString longLine = QStringLiteral("slovo ").repeated(200);
        int visualLines = 0;
        ModalDriver driver([&](QWidget* modal) {
            // Wrapping does not add blocks, so a block count would stay at 1. The layout of the
            // first block gives the number of lines on screen and has to be read while the window
            // is open.
            if (QPlainTextEdit* memo = memoOf(modal))
                visualLines = memo->document()->firstBlock().layout()->lineCount();
            modal->close();
        });
        ZobrazText(QStringLiteral("Vlastnosti"), longLine, 500, 350, true, 3, true, false);
        QVERIFY(driver.handled());
        QVERIFY2(visualLines > 1, "a long line was not wrapped");
    }
};

// Creates a QApplication, which the widgets in these tests require.
QTEST_MAIN(TestTextWindow)
#include "TestTextWindow.moc"
