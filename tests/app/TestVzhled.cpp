// The windows as a user with another theme or size sees them. Run by CTest at 100 %, 150 % and
// 200 % (QT_SCALE_FACTOR, on screens of the offscreen platform given by a configuration file), each
// time with the light default theme and then with a dark palette and a 16-point system font set
// here. In every window shown: the window whole on the screen; every label's text within its
// visible area, overlapping no other label's text, and in a colour that stands out from its
// background; the drawn icons standing out from their buttons.

#include "AppTestSupport.h"
#include "Clock.h"
#include "Dialogy.h"
#include "Meritko.h"
#include "TZobrazeniDat.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <optional>

namespace {

// Relative luminance, from 0 for black to 1 for white. Each channel is first converted from its
// gamma-coded value to linear light, because the three weights, which add up to 1, apply only
// there.
double jas(const QColor& c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

/// WCAG's contrast ratio of two colours, 1 to 21.
double kontrast(const QColor& a, const QColor& b)
{
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, equal colours 1.
    const double x = jas(a), y = jas(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QPalette tmavaPaleta()
{
    QPalette p;
    const QColor okno(53, 53, 53), zaklad(35, 35, 35), bila(Qt::white), seda(127, 127, 127);
    p.setColor(QPalette::Window, okno);
    p.setColor(QPalette::WindowText, bila);
    p.setColor(QPalette::Base, zaklad);
    p.setColor(QPalette::AlternateBase, okno);
    p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    p.setColor(QPalette::ToolTipText, bila);
    p.setColor(QPalette::Text, bila);
    p.setColor(QPalette::Button, okno);
    p.setColor(QPalette::ButtonText, bila);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, zaklad);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    // setColor() without a group sets the active, inactive and disabled colours alike, so the grey
    // of disabled texts has to come after the white or it would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, seda);
    return p;
}

/// The colour a widget is drawn on: its own filled background, else the nearest filled ancestor's.
QColor pozadi(const QWidget* w)
{
    // A widget that does not fill its background lets its parent's show through, so the search
    // climbs to the first that does. A window ends it in any case, since it paints its own
    // background.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(p->backgroundRole());
    }
    return w->palette().color(QPalette::Window);
}

/// The part of the widget its ancestors do not clip, in window coordinates. A scrolled area's
/// contents count as visible: they can be scrolled to.
QRect viditelne(const QWidget* w)
{
    const QWidget* okno = w->window();
    QRect r(w->mapTo(okno, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != okno; p = p->parentWidget()) {
        // At the viewport of a scroll area the search ends without clipping to it or to anything
        // further out, so text that is merely scrolled away is not reported.
        if (p->parentWidget() && qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) &&
            p == static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport())
            return r;
        r &= QRect(p->mapTo(okno, QPoint(0, 0)), p->size());
    }
    // The loop stops short of the window itself, so its rectangle is applied here.
    return r & okno->rect();
}

/// Where the label's text is drawn, in window coordinates (one line: the labels checked here
/// do not wrap).
QRect rozsahTextu(const QLabel* label)
{
    const QRect obsah = label->contentsRect();
    const QFontMetrics fm = label->fontMetrics();
    QString text = label->text();
    // An ampersand that marks a shortcut letter is not drawn and must not add to the width.
    text.remove(QLatin1Char('&'));
    // The widest line gives the width and the number of lines the height: lines of 90 and 120 px
    // at a font height of 15 make 120 x 30.
    int sirka = 0;
    for (const QString& riadok : text.split(QLatin1Char('\n')))
        sirka = std::max(sirka, fm.horizontalAdvance(riadok));
    const int vyska = fm.height() * int(text.count(QLatin1Char('\n')) + 1);
    // The text is not shrunk to the label: if too wide it sticks out on the left, the right or
    // both sides, depending on the alignment. zkontrolujOkno() relies on this to find cut texts.
    const QRect r =
        QStyle::alignedRect(label->layoutDirection(), label->alignment(), QSize(sirka, vyska), obsah);
    return QRect(label->mapTo(label->window(), r.topLeft()), r.size());
}

// Collects defects instead of stopping at the first, so that one run reports on several windows.
// okna() passes one object to all its checks and fails at the end if the list is not empty.
struct Nalez
{
    QStringList chyby;
    void operator()(const QString& chyba) { chyby << chyba; }
};

// Expects a window that is already shown. The text in cast is added to the window's name in
// messages and in the screenshot's file name, to tell two states of one window apart.
void zkontrolujOkno(QWidget* okno, Nalez& nalez, const QString& cast = QString())
{
    const QString meno = (okno->objectName().isEmpty() ? okno->windowTitle() : okno->objectName()) + cast;
    const QRect obrazovka = okno->screen()->availableGeometry();
    // The frame counts too, so a title bar beyond the screen's edge is reported.
    if (!obrazovka.contains(okno->frameGeometry()))
        nalez(meno + QStringLiteral(": not whole on the screen: %1,%2 %3x%4 on %5x%6")
                         .arg(okno->frameGeometry().x())
                         .arg(okno->frameGeometry().y())
                         .arg(okno->frameGeometry().width())
                         .arg(okno->frameGeometry().height())
                         .arg(obrazovka.width())
                         .arg(obrazovka.height()));

    QList<QPair<const QLabel*, QRect>> texty;
    for (const QLabel* label : okno->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(okno) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QString kde = meno + QLatin1Char('/') + label->objectName() + QStringLiteral(" \"") +
                            label->text().left(40) + QLatin1Char('"');
        const QRect text = rozsahTextu(label);
        const QRect vidno = viditelne(label);
        // Wrapping labels are exempt because rozsahTextu() measures unwrapped lines. Both edges
        // are compared, since centred or right-aligned text overflows to the left as well.
        if (!label->wordWrap() && (text.left() < vidno.left() || text.right() > vidno.right()))
            nalez(kde +
                  QStringLiteral(": text %1 px wide, %2 px visible").arg(text.width()).arg(vidno.width()));
        const double k = kontrast(label->palette().color(label->foregroundRole()), pozadi(label));
        // Bold text needs a ratio of 3, other text 4.5. The dark palette's grey 127 on its window
        // colour 53 gives about 3.06: enough for a bold label, reported for a plain one.
        if (k < (label->font().bold() ? 3.0 : 4.5))
            nalez(kde + QStringLiteral(": contrast %1").arg(k, 0, 'f', 2));
        texty.append({label, text});
    }
    // Compares each pair once. Texts that touch without sharing a pixel do not intersect.
    for (qsizetype i = 0; i < texty.size(); ++i)
        for (qsizetype j = i + 1; j < texty.size(); ++j)
            if (texty[i].second.intersects(texty[j].second))
                nalez(meno + QStringLiteral(": texts of %1 and %2 overlap")
                                 .arg(texty[i].first->objectName(), texty[j].first->objectName()));

    // The one-colour icons of the program and the print module stand out from their buttons; so
    // does a tool bar's extension button, should a tool bar not fit (Qt draws its arrows dark).
    // The many-coloured page and disk of printing and saving are left to the style.
    for (const QToolButton* tlacitko : okno->findChildren<QToolButton*>()) {
        const QString akce = tlacitko->defaultAction() ? tlacitko->defaultAction()->objectName() : QString();
        // An icon that has a name comes from the icon theme, so its colours are not the program's
        // choice.
        if (!tlacitko->isVisibleTo(okno) || tlacitko->icon().isNull() || !tlacitko->icon().name().isEmpty() ||
            akce == u"Akce_Tisk"_qs || akce == u"Akce_UlozitPdf"_qs)
            continue;
        if (!tlacitko->objectName().startsWith(u"Tl_"_qs) && !akce.startsWith(u"Akce_"_qs) &&
            tlacitko->objectName() != u"qt_toolbar_ext_button"_qs)
            continue;
        const QImage obraz =
            tlacitko->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        // The mean colour is weighted by opacity, so transparent pixels do not dilute it: opaque
        // black on a quarter of the picture, with the rest transparent, averages to black.
        double r = 0, g = 0, b = 0, vaha = 0;
        for (int y = 0; y < obraz.height(); ++y)
            for (int x = 0; x < obraz.width(); ++x) {
                const QColor c = obraz.pixelColor(x, y);
                r += c.redF() * c.alphaF(), g += c.greenF() * c.alphaF(), b += c.blueF() * c.alphaF();
                vaha += c.alphaF();
            }
        // A fully transparent picture has no colour, and the divisions below would be by zero.
        if (vaha <= 0)
            continue;
        const QColor stred = QColor::fromRgbF(float(r / vaha), float(g / vaha), float(b / vaha));
        const double k = kontrast(stred, tlacitko->palette().color(QPalette::Button));
        if (k < 3.0)
            nalez(meno + QLatin1Char('/') + tlacitko->objectName() +
                  QStringLiteral(": icon contrast %1").arg(k));
    }

    // The value is joined straight to the window's name, so it has to end with a separator or a
    // prefix. For a folder "pics", okna() sets "pics/svetle-" or "pics/tmave-" while a row runs.
    if (const QByteArray slozka = qgetenv("KONTROLNIK_SNIMKY"); !slozka.isEmpty())
        okno->grab().save(QString::fromLocal8Bit(slozka) + meno + QStringLiteral(".png"));
}

} // namespace

class TestVzhled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void meritkoProPismo_data();
    void meritkoProPismo();
    void okna_data();
    void okna();

private:
    QString m_demo;
    // Removes the folder, and the demo database in it, when the test object is destroyed.
    QTemporaryDir m_slozka;
    QPalette m_svetla;
    // Optional, so that the clock can be pinned in init() and released in cleanup() while the test
    // object lives on.
    std::optional<PinnedClock> m_hodiny;
};

void TestVzhled::initTestCase()
{
    initAppTest();
    m_svetla = QApplication::palette();
    m_demo = m_slozka.filePath(QStringLiteral("Kontrolnik.mdb"));
    // execute() waits for the generator and returns its exit code, or a negative number if it did
    // not start or crashed. A failure here keeps the tests from running at all.
    QCOMPARE(
        QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                          {QStringLiteral("--demo"), m_demo, QStringLiteral("--rows"), QStringLiteral("40")}),
        0);
}

void TestVzhled::init()
{
    // Called before each data row, not just each test, so every row sees the same day.
    m_hodiny.emplace(QDateTime(QDate(2026, 1, 16), QTime(12, 0)));
}

void TestVzhled::cleanup()
{
    m_hodiny.reset();
    QApplication::setPalette(m_svetla);
    // The same two calls in the same order as okna() makes for the large font, here with the
    // 9-point one.
    Aplikace::PouzijSystemovePismo(QFont(QStringLiteral("Sans Serif"), 9));
    Aplikace::NastavPisma();
}

void TestVzhled::meritkoProPismo_data()
{
    QTest::addColumn<QFont>("pismo");
    QTest::addColumn<QSize>("obrazovka");
    QTest::addColumn<double>("meritko");
    auto body = [](double pt) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(pt);
        return f;
    };
    // A font sized in pixels reports a point size of -1, so its scale has to come from the pixels.
    QFont pixely(QStringLiteral("DejaVu Sans"));
    pixely.setPixelSize(32);
    const QSize velka(1920, 1200);
    QTest::newRow("9 pt, no desktop") << body(9) << velka << 1.0;
    QTest::newRow("11 pt, GNOME") << body(11) << velka << 1.0;
    QTest::newRow("12 pt") << body(12) << velka << 1.0;
    QTest::newRow("13 pt") << body(13) << velka << 1.25;
    QTest::newRow("16 pt") << body(16) << velka << 1.5;
    QTest::newRow("22 pt") << body(22) << velka << 2.0;
    QTest::newRow("32 px") << pixely << velka << 2.25;
    // The screen limits the scale: 16 points give 1.5 on the large screen but only 1.25 here. The
    // next row shows that this limit does not push it below 1.
    QTest::newRow("16 pt, main window fits 1.25 times") << body(16) << QSize(800, 500) << 1.25;
    QTest::newRow("22 pt on a small screen: never below 1") << body(22) << QSize(500, 300) << 1.0;
}

void TestVzhled::meritkoProPismo()
{
    QFETCH(QFont, pismo);
    QFETCH(QSize, obrazovka);
    QFETCH(double, meritko);
    QCOMPARE(Meritko::ProPismo(pismo, obrazovka), meritko);
}

void TestVzhled::okna_data()
{
    QTest::addColumn<bool>("tmava");
    // Comes first because the dark row switches the application to the Fusion style, which
    // cleanup() does not undo.
    QTest::newRow("light, default font") << false;
    QTest::newRow("dark, 16 pt") << true;
}

void TestVzhled::okna()
{
    QFETCH(bool, tmava);
    const double spusteno = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
    // Taken before the large font can change the scale, because the screen's size in Qt's units
    // depends on it.
    const QSize obrazovka = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (tmava) {
        // Everything about the look is set before this row creates a window, so the windows are
        // laid out with it from the start.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(tmavaPaleta());
        QFont velke(QStringLiteral("DejaVu Sans"));
        velke.setPointSize(16);
        QApplication::setFont(velke);
        Aplikace::PouzijSystemovePismo(velke);
        Aplikace::NastavPisma();
        QCOMPARE(Meritko::Aktualni(), Meritko::ProPismo(velke, obrazovka));
    }
    const double meritko = Meritko::Aktualni();
    const QString snimky = QString::fromLocal8Bit(qgetenv("KONTROLNIK_SNIMKY"));
    const QString predpona = (tmava ? QStringLiteral("tmave-") : QStringLiteral("svetle-"));
    if (!snimky.isEmpty())
        qputenv("KONTROLNIK_SNIMKY", (snimky + QLatin1Char('/') + predpona).toLocal8Bit());
    Nalez nalez;

    ProgramFolder folder;
    QVERIFY(QFile::copy(m_demo, folder.databasePath()));
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    QVERIFY(!hlavni.UkonceniPozadovane());
    hlavni.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hlavni));
    // The factor of the run and the scale for the font multiply: 1.5 and 1.25 would give 1.875.
    QCOMPARE(hlavni.devicePixelRatioF(), spusteno * meritko);
    zkontrolujOkno(&hlavni, nalez);

    // The windows the main window opens, each looked at while it is open.
    auto pozri = [&](const std::function<void()>& otvor) {
        // The driver must exist before otvor() is called, because that call blocks until the
        // window closes, and this callback is what closes it.
        ModalDriver driver([&](QWidget* okno) {
            QTest::qWait(50);
            zkontrolujOkno(okno, nalez);
            okno->close();
        });
        otvor();
        // A failure leaves only the lambda: the test is marked as failed but goes on to the next
        // window.
        QVERIFY(driver.handled());
    };
    // The print module's about box row and preview, from the program folder of the build.
    THlavni tlac{QStringLiteral(KONTROLNIK_BIN_DIR)};
    tlac.ADOConnection1.open(folder.databasePath());
    pozri([&] { tlac.Akce_OProgramu->trigger(); });
    pozri([] {
        QDate datum(2026, 1, 16);
        VyberDatum(datum, QStringLiteral("Datum"));
    });
    pozri([] {
        PolozDotaz(QString(),
                   QStringLiteral("Súbor s týmto menom na určenej ceste už existuje. Chcete "
                                  "súbor prepísať?"),
                   3);
    });
    pozri([&] { hlavni.Akce_UdajeOZhotoviteliRevizi->trigger(); });
    pozri([&] { hlavni.Akce_PlanRevizi->trigger(); });

    {
        // The browser is shown without blocking, so it is checked directly and not through
        // pozri(). The suffix keeps the table's screenshot from replacing the form's.
        TZobrazeniDat prehliadac(hlavni, &hlavni);
        prehliadac.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prehliadac));
        zkontrolujOkno(&prehliadac, nalez);
        prehliadac.Akce_Prepinac->trigger();
        zkontrolujOkno(&prehliadac, nalez, QStringLiteral("-tabulka"));
    }

    pozri([&] { tlac.Akce_Sestava01->trigger(); });

    // Puts the plain folder back, or the next row would add its prefix to this row's.
    qputenv("KONTROLNIK_SNIMKY", snimky.toLocal8Bit());
    QVERIFY2(nalez.chyby.isEmpty(), qPrintable(nalez.chyby.join(QLatin1Char('\n'))));
}

// Written out because QTEST_MAIN would create a plain QApplication, while the tests need Aplikace.
// It is created before the test object and so outlives it.
int main(int argc, char* argv[])
{
    Aplikace app(argc, argv);
    TestVzhled test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestVzhled.moc"
