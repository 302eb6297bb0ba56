/*
 * Runs the about box through its real modal call and checks its layout, texts, link and ways of
 * closing. ZobrazOProgramu blocks until the box is closed, so each test sets up a ModalDriver
 * first; its action runs inside that nested event loop, copies what it needs into locals or a Seen
 * record, and closes the box. The assertions follow once the call has returned, and work on those
 * copies alone. The link tests also install their own document opener, which cleanup() takes back
 * after every test.
 */
#include "Clock.h"
#include "Dialogy.h"
#include "ModalDriver.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <vector>

namespace {

// State of one text label, copied by value so that it can still be compared after the window is
// gone. The defaults describe a label that was not found.
struct Label
{
    bool present = false;
    QPoint position;
    QString text;
    bool bold = false;
    QColor colour;
    QSize size;
    // Compared with size in geometry(): equal values mean that the label is exactly as large as
    // its text needs, neither cut off nor stretched.
    QSize hint;
};

// Snapshot of the whole box. Two windows' worth of lifetime are kept apart here: the widgets live
// only during the modal call, while this copy is what the tests assert on.
struct Seen
{
    QString title;
    QSize outer;
    // Centre of the frame in screen coordinates, whereas the label positions and the button
    // rectangle are relative to their parent widget.
    QPoint outerCentre;
    bool fixed = false;
    QColor background;
    QMap<QString, Label> labels;
    QRect button;
    QString buttonText;
};

// Object names that record() looks up. A label whose name is not in this list is not recorded, and
// labels.value() then gives a default Label with present false, so a new row in the box needs its
// two names here.
const QStringList labelNames = {
    QStringLiteral("La_VerzeProgramu"),   QStringLiteral("La_CisloVerze"), QStringLiteral("La_VerzeFR"),
    QStringLiteral("La_CisloVerzeFR"),    QStringLiteral("La_Licence"),    QStringLiteral("La_StavLicence"),
    QStringLiteral("La_AutorProgramu"),   QStringLiteral("La_Autor"),      QStringLiteral("La_HotLine"),
    QStringLiteral("La_Telefon"),         QStringLiteral("La_Copyright"),  QStringLiteral("La_AutorskaPrava"),
    QStringLiteral("La_DomovskaStranka"), QStringLiteral("La_URL")};

// Must run while the window still exists, thus from within a driver action. A label that is not
// found is still inserted, with present left false, which is how geometry() recognises the absent
// print module row.
Seen record(QWidget* window)
{
    Seen seen;
    seen.title = window->windowTitle();
    seen.outer = window->frameGeometry().size();
    seen.outerCentre = window->frameGeometry().center();
    // A window that cannot be resized has equal minimum and maximum sizes.
    seen.fixed = window->minimumSize() == window->maximumSize();
    seen.background = window->palette().color(QPalette::Window);
    for (const QString& name : labelNames) {
        Label label;
        if (auto* widget = window->findChild<QLabel*>(name)) {
            label.present = true;
            label.position = widget->pos();
            label.text = widget->text();
            label.bold = widget->font().bold();
            label.colour = widget->palette().color(QPalette::WindowText);
            label.size = widget->size();
            label.hint = widget->sizeHint();
        }
        seen.labels.insert(name, label);
    }
    if (auto* ok = window->findChild<QPushButton*>(QStringLiteral("Tl_Ok"))) {
        seen.button = ok->geometry();
        seen.buttonText = ok->text();
    }
    return seen;
}

// Shows the box with a fixed date and licence text and returns its snapshot. The driver has to
// exist before the call, because nothing after the call runs until the box is closed. If no box
// appears, a default Seen comes back.
Seen showAndRecord(const QString& version, const QString& module, QPointer<QWidget>* window = nullptr)
{
    Seen seen;
    ModalDriver driver([&](QWidget* modal) {
        if (window)
            *window = modal;
        seen = record(modal);
        modal->close();
    });
    ZobrazOProgramu(version, QStringLiteral("2023-02-25"), module, QStringLiteral("Freeware"));
    // QVERIFY leaves its function with a plain return, which does not compile in a function
    // returning Seen. Inside this void lambda a failure is recorded, but only the lambda is left
    // and the caller still receives the snapshot.
    [&] {
        QVERIFY2(driver.handled(), "the about box was not shown");
        QVERIFY(!driver.timedOut());
    }();
    return seen;
}

// Decodes as UTF-8 so that accented characters in the build settings compare correctly with the
// label texts.
QString setting(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the first widget is created, so that the results do not depend on the locale
        // of the machine. The display name forms the end of the window title expected in
        // geometry().
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
    }

    // Runs after each test function and each data row, even a failed one. The installed openers
    // capture locals of the test by reference, so they must not stay in place once the test has
    // returned.
    void cleanup() { NastavOtviracDokumentu(nullptr); }

    // The print module row takes 24 pixels: with it, base moves from 40 to 64 and the height from
    // 229 to 253. The value column also starts further right, at 240 instead of 216.
    void geometry_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("valueLeft");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("height");

        QTest::newRow("with the print module row") << QStringLiteral("TP07  1.2") << 240 << 64 << 253;
        QTest::newRow("module text of the prefix alone still shows")
            << QStringLiteral("TP07  ") << 240 << 64 << 253;
        QTest::newRow("without the print module row") << QString() << 216 << 40 << 229;
    }

    void geometry()
    {
        QFETCH(QString, module);
        QFETCH(int, valueLeft);
        QFETCH(int, base);
        QFETCH(int, height);

        const Seen seen = showAndRecord(QStringLiteral("1.0"), module);
        QCOMPARE(seen.title, QStringLiteral("O programu Omnira - kontrolník"));
        QCOMPARE(seen.outer, QSize(520, height));
        QVERIFY(seen.fixed);
        QCOMPARE(seen.background, QColor(Qt::white));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // The distance is summed over both axes. Two pixels are allowed because QRect::center()
        // rounds to whole pixels, for the window as well as for the screen.
        QVERIFY((seen.outerCentre - screenCentre).manhattanLength() <= 2);

        // One expected line of the box: a bold caption at x = 80 and its value beside it at the
        // same top. A null valueText means that the value's text is not compared here.
        struct Row
        {
            const char* caption;
            const char* captionText;
            const char* value;
            QString valueText;
            int top;
        };
        std::vector<Row> rows = {{"La_VerzeProgramu", "Verze programu:", "La_CisloVerze",
                                  QStringLiteral("1.0     2023-02-25"), 16}};
        // Only this row is conditional. It takes the top at 40, which the licence row occupies
        // when there is no module text.
        if (!module.isEmpty())
            rows.push_back({"La_VerzeFR", "Verze tiskového modulu:", "La_CisloVerzeFR", module, 40});
        rows.push_back(
            {"La_Licence", "Licence produktu:", "La_StavLicence", QStringLiteral("Freeware"), base});
        rows.push_back(
            {"La_AutorProgramu", "Autor programu:", "La_Autor", setting(BuildSettings::Author), base + 24});
        rows.push_back({"La_HotLine", "HotLine:", "La_Telefon", setting(BuildSettings::Hotline), base + 48});
        // The text depends on the current year, so it is left null here and checked in
        // rightsYear() under a pinned clock.
        rows.push_back({"La_Copyright", "Copyright:", "La_AutorskaPrava", QString(), base + 72});
        rows.push_back({"La_DomovskaStranka", "Domovská stránka:", "La_URL", setting(BuildSettings::HomePage),
                        base + 96});

        // Rows follow each other at a pitch of 24. With the module row, base is 64, so the tops
        // are 16, 40, 64, 88, 112, 136 and 160.
        for (const Row& row : rows) {
            const Label caption = seen.labels.value(QString::fromLatin1(row.caption));
            const Label value = seen.labels.value(QString::fromLatin1(row.value));
            QVERIFY2(caption.present && value.present, row.caption);
            QCOMPARE(caption.text, QString::fromUtf8(row.captionText));
            QCOMPARE(caption.position, QPoint(80, row.top));
            QVERIFY(caption.bold);
            QCOMPARE(caption.colour, QColor(3, 63, 113));
            QCOMPARE(caption.size, caption.hint);
            QCOMPARE(value.position, QPoint(valueLeft, row.top));
            QVERIFY(!value.bold);
            QCOMPARE(value.size, value.hint);
            if (!row.valueText.isNull())
                QCOMPARE(value.text, row.valueText);
        }
        // The loop above covers only the rows that are expected. These two checks also prove that
        // the module labels are absent when the module text is empty.
        QCOMPARE(seen.labels.value(QStringLiteral("La_VerzeFR")).present, !module.isEmpty());
        QCOMPARE(seen.labels.value(QStringLiteral("La_CisloVerzeFR")).present, !module.isEmpty());
        // With base 64 the button starts at 188 and takes 25 pixels, 28 below the top of the last
        // row.
        QCOMPARE(seen.button, QRect(376, base + 124, 75, 25));
        QCOMPARE(seen.buttonText, QStringLiteral("Ok"));
    }

    // The version is followed by five spaces and the date. An empty version drops only its own
    // characters, so the text starts with the five spaces.
    void emptyVersionLeavesTheSpaces()
    {
        const Seen seen = showAndRecord(QString(), QString());
        QCOMPARE(seen.labels.value(QStringLiteral("La_CisloVerze")).text, QStringLiteral("     2023-02-25"));
    }

    // The closing year follows the clock but does not go below 2021: 2020 gives 2021, while 2021
    // and 2030 stay as they are.
    void rightsYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("year");
        QTest::newRow("2020 is raised to 2021") << QDate(2020, 6, 1) << QStringLiteral("2021");
        QTest::newRow("2021") << QDate(2021, 1, 1) << QStringLiteral("2021");
        QTest::newRow("2030") << QDate(2030, 12, 31) << QStringLiteral("2030");
    }

    void rightsYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, year);
        // Has to stay alive across showAndRecord(), since the box reads the year while it is being
        // shown.
        const PinnedClock pinned(QDateTime(today, QTime(12, 0)));
        const Seen seen = showAndRecord(QStringLiteral("1.0"), QString());
        QCOMPARE(seen.labels.value(QStringLiteral("La_AutorskaPrava")).text,
                 QStringLiteral("Copyright © ") + setting(BuildSettings::RightsFirstYear) +
                     QStringLiteral("–") + year + QLatin1Char(' ') + setting(BuildSettings::RightsHolder));
    }

    void linkHoverAndClick()
    {
        std::vector<QUrl> opened;
        NastavOtviracDokumentu([&](const QUrl& url) {
            opened.push_back(url);
            return false; // a failure is ignored
        });
        // Each flag starts with the opposite of what is asserted below, so the test fails if the
        // link is not found and the block is skipped.
        bool underlinedAtFirst = false, underlinedOver = true, underlinedAfter = false;
        QColor colour;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        bool openAfterClick = false;
        QString linkText;
        ModalDriver driver([&](QWidget* window) {
            auto* link = window->findChild<QLabel*>(QStringLiteral("La_URL"));
            if (link) {
                linkText = link->text();
                underlinedAtFirst = link->font().underline();
                colour = link->palette().color(QPalette::WindowText);
                cursor = link->cursor().shape();
                const QPointF inside(link->rect().center());
                // Enter and leave are sent straight to the label, so the hover state does not
                // depend on where the real mouse pointer is. sendEvent() delivers at once, which
                // lets the font be read on the next line.
                QEnterEvent enter(inside, link->mapToGlobal(inside), link->mapToGlobal(inside));
                QApplication::sendEvent(link, &enter);
                underlinedOver = link->font().underline();
                QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
                // Lets events queued by the click run first, so that a delayed close would show up
                // in the visibility check.
                QApplication::processEvents();
                openAfterClick = window->isVisible();
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(link, &leave);
                underlinedAfter = link->font().underline();
            }
            window->close();
        });
        ZobrazOProgramu(QStringLiteral("1.0"), QStringLiteral("2023-02-25"), QString(),
                        QStringLiteral("Freeware"));
        QVERIFY(driver.handled());
        QCOMPARE(linkText, setting(BuildSettings::HomePage));
        QVERIFY(underlinedAtFirst);
        QVERIFY(!underlinedOver);
        QVERIFY(underlinedAfter);
        QCOMPARE(colour, QColor(128, 0, 0));
        QCOMPARE(cursor, Qt::PointingHandCursor);
        QVERIFY(openAfterClick);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened.front(), QUrl(QStringLiteral("http://") + linkText));
    }

    void pressOutsideTheLinkOpensNothing()
    {
        int opened = 0;
        NastavOtviracDokumentu([&](const QUrl&) {
            ++opened;
            return true;
        });
        ModalDriver driver([&](QWidget* window) {
            if (auto* link = window->findChild<QLabel*>(QStringLiteral("La_URL"))) {
                // Pressed on the label but released beside it: no click.
                QTest::mousePress(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
                // The release is sent to the label itself, but with a position 20 pixels beyond
                // its corner. The label therefore sees both halves of the click and has to judge
                // by the position.
                QTest::mouseRelease(link, Qt::LeftButton, Qt::NoModifier,
                                    link->rect().bottomRight() + QPoint(20, 20));
            }
            window->close();
        });
        ZobrazOProgramu(QStringLiteral("1.0"), QStringLiteral("2023-02-25"), QString(),
                        QStringLiteral("Freeware"));
        QVERIFY(driver.handled());
        QCOMPARE(opened, 0);
    }

    void closing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("Ok button") << 1;
        QTest::newRow("close box") << 2;
    }

    void closing()
    {
        QFETCH(int, how);
        QPointer<QWidget> box;
        bool stillOpen = true;
        ModalDriver driver([&](QWidget* window) {
            box = window;
            auto* ok = window->findChild<QPushButton*>(QStringLiteral("Tl_Ok"));
            // The key goes to the focused widget, as real typing would, and to the window if
            // nothing has the focus.
            if (how == 0)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                                Qt::Key_Escape);
            else if (how == 1 && ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                window->close();
            // Read straight after the input, before control returns to the event loop: the box
            // must already be hidden by then.
            stillOpen = window->isVisible();
        });
        ZobrazOProgramu(QStringLiteral("1.0"), QStringLiteral("2023-02-25"), QString(),
                        QStringLiteral("Freeware"));
        QVERIFY(driver.handled());
        QVERIFY(!driver.timedOut());
        QVERIFY(!stillOpen);
        // QPointer becomes null when its widget is destroyed, so this proves that the box no
        // longer exists after the call, not merely that it is hidden.
        QVERIFY(box.isNull());
    }
};

QTEST_MAIN(TestAboutBox)
#include "TestAboutBox.moc"
