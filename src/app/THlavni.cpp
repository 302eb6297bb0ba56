/*
 * Builds the main window in code at fixed pixel positions, fits values into its labels and closes
 * the database with the window. The constructor makes the actions first, then the menu bar that
 * lists them, then the body. Each value label carries two dynamic properties, its designed place
 * and the free part of its row, which the body's construction writes and zobrazHodnotu reads.
 * Object names are a second link: captions and coloured strips are found again by name, so a
 * renamed widget must be renamed at its lookup too. Closing by any route ends in closeEvent, which
 * releases the data set and the connection.
 */
#include "THlavni.h"

#include "MenuPanel.h"
#include "Obrazky.h"
#include "OdkazPoctu.h"
#include "PlainText.h"
#include "ValueLabel.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>

// The constructor does not set this pointer; the destructor clears it.
THlavni* Hlavni = nullptr;

namespace {

const QColor BarvaMenu(41, 37, 38);
const QColor BarvaLinky(225, 225, 225);
const QColor Kastanova(128, 0, 0);
const QColor TmaveModra(1, 63, 113);
// Property key for a label's place before any growth; zobrazHodnotu starts from it each time, so
// growth does not add up from one value to the next.
const char* const NavrhovaGeometrie = "navrhovaGeometrie";
/// The part of its row a value label may grow into.
const char* const Oblast = "oblastHodnoty";
// Pixels kept free between a caption's right edge and the area its value may grow into.
constexpr int MedzeraZaPopiskom = 6;
// Pixels kept free between that area and the window's right edge.
constexpr int OkrajOkna = 4;

/// An etched line: a row in the button-shadow colour over a row in the button-highlight colour,
/// drawn from the top edge; a line one pixel high shows only the shadow row.
class Linka : public QWidget
{
public:
    // The parent owns the line, so vytvorTelo can create lines without keeping their pointers.
    Linka(const char* name, const QRect& geometry, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QLatin1String(name));
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
        p.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
    }
};

// The captions' face is MS Sans Serif bold. The free MS Sans Serif has no bold face and Qt
// cannot embolden it, so its metric-close neighbour Liberation Sans (Arial's metrics) stands in.
QFont pismoPopisku()
{
    QFont f;
    f.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("MS Sans Serif")});
    // A size in pixels keeps the captions within their 13-pixel rows whatever the screen's DPI.
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

} // namespace

// The steps depend on their order: the size is fixed before anything reads width(), and the data
// set and the actions exist before the menus that use the actions.
THlavni::THlavni(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("Hlavni"));
    setWindowTitle(QStringLiteral("Omnira - Kontrolník elektrických spotrebičov"));
    // The children have absolute positions and no layout, so the window must not be resized. The
    // menu bar and the free areas of the rows also take their width from here.
    setFixedSize(575, 341);
    // A database file dropped on the window opens in place of the open one.
    setAcceptDrops(true);

    // An empty argument means the folder of the running program. The slash is added only when
    // missing, so "/data/app" and "/data/app/" both become "/data/app/" and a file name can be
    // appended directly.
    CestaAplikace = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    if (!CestaAplikace.endsWith(QLatin1Char('/')))
        CestaAplikace += QLatin1Char('/');

    ADODataSet_Funkce = new DataSet(this);
    ADODataSet_Funkce->setObjectName(QStringLiteral("ADODataSet_Funkce"));
    ADODataSet_Funkce->setConnection(&ADOConnection1);

    vytvorAkce();
    vytvorMenu();
    vytvorTelo();

    // Centres on the area left by taskbars and panels. For 575 x 341 the window's centre is (287,
    // 170); an available area of 1920 x 1040 at the origin has its centre at (959, 519), so the
    // window goes to (672, 349). With no screen the position is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

THlavni::~THlavni()
{
    // The check keeps the pointer intact when it refers to another instance than the one being
    // destroyed.
    if (Hlavni == this)
        Hlavni = nullptr;
}

// Creates an action owned by the window. Adding it to the window as well lets its shortcut work
// while no menu is open, and puts it into actions(), which pripojKlavesnici goes through to make
// shortcuts visible in the menus.
QAction* THlavni::akce(const char* name, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    addAction(a);
    return a;
}

void THlavni::vytvorAkce()
{
    Akce_Sestava01 = akce("Akce_Sestava01", QStringLiteral("Celkový prehľad spotrebičov"));
    Akce_Sestava02 =
        akce("Akce_Sestava02", QStringLiteral("Spotrebiče s končiacou platnosťou revízie do 1 mesiaca"));
    Akce_Sestava03 =
        akce("Akce_Sestava03",
             QStringLiteral("Spotrebiče s končiacou platnosťou revízie v termíne podľa zadania"));
    Akce_Sestava04 = akce("Akce_Sestava04", QStringLiteral("Celkový prehľad spotrebičov s poznámkou"));
    Akce_Sestava05 =
        akce("Akce_Sestava05",
             QStringLiteral("Spotrebiče s končiacou platnosťou revízie do 1 mesiaca s poznámkou"));
    Akce_Sestava06 =
        akce("Akce_Sestava06", QStringLiteral("Spotrebiče s končiacou platnosťou revízie v termíne "
                                              "podľa zadania s poznámkou"));
    Akce_ZobrazeniDat = akce("Akce_ZobrazeniDat", QStringLiteral("Pohľad na dáta"));
    Akce_UdajeOZhotoviteliRevizi =
        akce("Akce_UdajeOZhotoviteliRevizi", QStringLiteral("Údaje o zhotoviteľovi revízií"));
    Akce_Napoveda = akce("Akce_Napoveda", QStringLiteral("Nápoveda"));
    Akce_Napoveda->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 reacts while this window is the active one, not in the application's other windows.
    Akce_Napoveda->setShortcutContext(Qt::WindowShortcut);
    Akce_OProgramu = akce("Akce_OProgramu", QStringLiteral("O programe"));
    Akce_Konec = akce("Akce_Konec", QStringLiteral("Koniec"));
    Akce_PlanRevizi = akce("Akce_PlanRevizi", QStringLiteral("Plán revízií"));

    // Comes last, when all the action pointers are set.
    pripojAkce();
}

// Builds the bar from four panels, each 105 pixels wide with a 2-pixel divider after it, and the
// three popup menus. The last panel has no menu and closes the window.
void THlavni::vytvorMenu()
{
    auto* panelMenu = new QWidget(this);
    panelMenu->setObjectName(QStringLiteral("Panel_Menu"));
    panelMenu->setGeometry(0, 0, width(), 30);
    panelMenu->setAutoFillBackground(true);

    const struct
    {
        const char* name;
        QString caption;
        // Address of the window's field that receives the new panel, so one loop can fill four
        // separate fields.
        MenuPanel** member;
    } panely[] = {{"Panel_Prehledy", QStringLiteral("&Prehľady"), &Panel_Prehledy},
                  {"Panel_Servis", QStringLiteral("&Servis"), &Panel_Servis},
                  {"Panel_Napoveda", QStringLiteral("&Nápoveda"), &Panel_Napoveda},
                  {"Panel_Konec", QStringLiteral("&Koniec"), &Panel_Konec}};
    // Left edge of the next panel; it takes the values 0, 107, 214 and 321.
    int left = 0;
    int oddel = 1;
    for (const auto& p : panely) {
        auto* panel = new MenuPanel(QLatin1String(p.name), p.caption, panelMenu);
        panel->setGeometry(left, 0, 105, 30);
        *p.member = panel;
        // The panel pointer is captured by value, because the loop variable is gone when the
        // signal arrives.
        connect(panel, &MenuPanel::mouseEntered, this, [this, panel] { Panel_AkceMouseEnter(panel); });
        connect(panel, &MenuPanel::mouseLeft, this, [this, panel] { Panel_AkceMouseLeave(panel); });

        auto* divider = new QLabel(panelMenu);
        divider->setObjectName(QStringLiteral("Oddel%1").arg(oddel++));
        divider->setGeometry(left + 105, 0, 2, 30);
        divider->setPixmap(Obrazky::Oddel());
        left += 107;
    }

    PMenuPrehledy = new QMenu(this);
    PMenuPrehledy->setObjectName(QStringLiteral("PMenuPrehledy"));
    PMenuPrehledy->addActions({Akce_Sestava01, Akce_Sestava02, Akce_Sestava03});
    PMenuPrehledy->addSeparator();
    PMenuPrehledy->addActions({Akce_Sestava04, Akce_Sestava05, Akce_Sestava06});
    PMenuPrehledy->addSeparator();
    PMenuPrehledy->addAction(Akce_PlanRevizi);

    PMenuServis = new QMenu(this);
    PMenuServis->setObjectName(QStringLiteral("PMenuServis"));
    PMenuServis->addAction(Akce_ZobrazeniDat);
    PMenuServis->addSeparator();
    PMenuServis->addAction(Akce_UdajeOZhotoviteliRevizi);

    PMenuNapoveda = new QMenu(this);
    PMenuNapoveda->setObjectName(QStringLiteral("PMenuNapoveda"));
    PMenuNapoveda->addAction(Akce_Napoveda);
    PMenuNapoveda->addSeparator();
    PMenuNapoveda->addAction(Akce_OProgramu);

    // These connections read the panel fields, so they must follow the loop that fills them. A
    // click calls otevriMenu directly and leaves m_menuZKlavesnice alone, so opening by mouse does
    // not by itself underline the letters.
    connect(Panel_Prehledy, &MenuPanel::clicked, this, [this] { otevriMenu(Panel_Prehledy, PMenuPrehledy); });
    connect(Panel_Servis, &MenuPanel::clicked, this, [this] { otevriMenu(Panel_Servis, PMenuServis); });
    connect(Panel_Napoveda, &MenuPanel::clicked, this, [this] { otevriMenu(Panel_Napoveda, PMenuNapoveda); });
    connect(Panel_Konec, &MenuPanel::clicked, this, [this] { Akce_KonecExecute(); });
    // Needs the panels, the menus and the actions: it lists the panels, filters the menus' key
    // events and adjusts the actions that have shortcuts.
    pripojKlavesnici();

    auto* linka = new QWidget(this);
    linka->setObjectName(QStringLiteral("Linka"));
    linka->setGeometry(0, 30, width(), 8);
    linka->setAutoFillBackground(true);
    // The dividers stand at x = 105, 212, 319 and 426, exactly below those of the bar; a change of
    // the panel width or step must be made in both places.
    for (int i = 0; i < 4; ++i) {
        auto* divider = new QLabel(linka);
        divider->setObjectName(QStringLiteral("OddelSpodni%1").arg(i + 1));
        divider->setGeometry(105 + 107 * i, 0, 2, 8);
        divider->setPixmap(Obrazky::OddelSpodni());
    }
}

// Creates the rows of captions and values, then links the four counts to the browser and stores
// each value's free area. The areas come last because they are measured from captions already
// sized.
void THlavni::vytvorTelo()
{
    const QFont popisek = pismoPopisku();
    // Shared placement for captions and values. Font and text must be set before the geometry,
    // because a width of 0 asks for a width measured from them.
    auto umisti = [](QLabel* label, const char* name, QRect geometry, Qt::Alignment alignment,
                     const QFont* font, const QColor* color) {
        label->setObjectName(QLatin1String(name));
        if (font)
            label->setFont(*font);
        if (color) {
            // Only the text colour is set on the label itself, so the window's palette from
            // nastavBarvy does not replace it, while the other roles are still inherited.
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, *color);
            label->setPalette(p);
        }
        label->setAlignment(alignment | Qt::AlignVCenter);
        // Width 0 means "as wide as the text": {40, 184, 0, 13} stays at (40, 184) and 13 pixels
        // high, and only its width follows from the text.
        if (geometry.width() == 0) {
            label->move(geometry.topLeft());
            label->adjustSize();
            label->resize(label->width(), geometry.height());
        } else {
            label->setGeometry(geometry);
        }
        // Stored after placement, so a measured width is recorded rather than the 0 it was asked
        // with.
        label->setProperty(NavrhovaGeometrie, label->geometry());
        return label;
    };
    auto stitek = [this, &umisti](const char* name, const QString& text, QRect geometry,
                                  Qt::Alignment alignment, const QFont* font = nullptr,
                                  const QColor* color = nullptr) {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        return umisti(label, name, geometry, alignment, font, color);
    };
    // A value from the database: plain text, shortened where it does not fit.
    auto hodnota = [this, &umisti](const char* name, const QString& text, QRect geometry,
                                   Qt::Alignment alignment) -> QLabel* {
        auto* label = new ValueLabel(this);
        label->setText(text);
        return umisti(label, name, geometry, alignment, nullptr, nullptr);
    };
    // The icon is 16 pixels high and the text row 13, so the callers pass a top 2 pixels above the
    // row to centre the two on each other.
    auto vystraha = [this](const char* name, int left, int top) {
        auto* image = new QLabel(this);
        image->setObjectName(QLatin1String(name));
        image->setGeometry(left, top, 16, 16);
        image->setPixmap(Obrazky::Vystraha());
        return image;
    };
    const Qt::Alignment vlevo = Qt::AlignLeft;
    const Qt::Alignment vpravo = Qt::AlignRight;
    const Qt::Alignment naStred = Qt::AlignHCenter;

    stitek("La_Majitel2", QStringLiteral("Majiteľ"), {24, 56, 97, 13}, vlevo, &popisek, &Kastanova);
    La_Majitel = hodnota("La_Majitel", QString(), {136, 56, 265, 13}, naStred);
    new Linka("Linka1", {22, 80, 347, 1}, this);
    stitek("La_DnesniDatum", QStringLiteral("Dnešný dátum"), {24, 88, 137, 13}, vlevo, &popisek, &Kastanova);
    La_Datum = hodnota("La_Datum", QString(), {216, 88, 73, 13}, vpravo);
    new Linka("Linka2", {22, 108, 347, 4}, this);
    La_PosledniAktualizace = hodnota("La_PosledniAktualizace", QString(), {216, 116, 73, 13}, vpravo);
    stitek("La_DatumPosledniAktualizace", QStringLiteral("Dátum aktualizácie"), {24, 120, 137, 13}, vlevo,
           &popisek, &Kastanova);
    new Linka("Linka3", {22, 145, 347, 4}, this);
    stitek("La_StatistikaSpotrebicu", QStringLiteral("Štatistika spotrebičov"), {24, 160, 177, 13}, vlevo,
           &popisek, &TmaveModra);
    stitek("La_Spotreb_Celkem2", QStringLiteral("Celkový počet:"), {40, 184, 0, 13}, vlevo);
    // The counts show 0 until zobrazHodnotu gives them a figure.
    La_Spotreb_Celkem = hodnota("La_Spotreb_Celkem", QStringLiteral("0"), {208, 184, 65, 13}, vpravo);
    stitek("La_SpotrebPropad2", QStringLiteral("S prepadnutou revíziou:"), {40, 208, 0, 13}, vlevo);
    La_SpotrebPropad = hodnota("La_SpotrebPropad", QStringLiteral("0"), {208, 208, 65, 13}, vpravo);
    Im_Vystraha1 = vystraha("Im_Vystraha1", 312, 206);
    stitek("La_SpotrebPropadMes2", QStringLiteral("S končiacou platnosťou do 1 mesiaca"), {40, 232, 0, 13},
           vlevo);
    La_SpotrebPropadMes = hodnota("La_SpotrebPropadMes", QStringLiteral("0"), {208, 232, 65, 13}, vpravo);
    Im_Vystraha2 = vystraha("Im_Vystraha2", 312, 230);
    stitek("La_Nevyhovujici2", QStringLiteral("Nevyhovujúce"), {40, 256, 0, 13}, vlevo);
    La_Nevyhovujici = hodnota("La_Nevyhovujici", QStringLiteral("0"), {208, 256, 65, 13}, vpravo);
    Im_Vystraha3 = vystraha("Im_Vystraha3", 312, 254);
    new Linka("Linka4", {22, 281, 347, 4}, this);
    stitek("La_RevizeVyhotovil2", QStringLiteral("Revíziu vyhotovil"), {24, 296, 105, 13}, vlevo, &popisek,
           &TmaveModra);
    La_RevizeVyhotovil = hodnota("La_RevizeVyhotovil", QString(), {136, 296, 265, 13}, naStred);

    // A value that outgrows its label may take the free width of its row, from its caption to the
    // window's edge, and no more: it never covers another text.
    const std::pair<QLabel*, const char*> popisky[] = {
        {La_Majitel, "La_Majitel2"},
        {La_Datum, "La_DnesniDatum"},
        {La_PosledniAktualizace, "La_DatumPosledniAktualizace"},
        {La_Spotreb_Celkem, "La_Spotreb_Celkem2"},
        {La_SpotrebPropad, "La_SpotrebPropad2"},
        {La_SpotrebPropadMes, "La_SpotrebPropadMes2"},
        {La_Nevyhovujici, "La_Nevyhovujici2"},
        {La_RevizeVyhotovil, "La_RevizeVyhotovil2"},
    };
    // Each count opens the browser on the appliances it counts.
    const std::pair<QLabel*, PocitadloPrehledu::Pocet> odkazy[] = {
        {La_Spotreb_Celkem, PocitadloPrehledu::Pocet::Celkem},
        {La_SpotrebPropad, PocitadloPrehledu::Pocet::PoTermine},
        {La_SpotrebPropadMes, PocitadloPrehledu::Pocet::DoMesiaca},
        {La_Nevyhovujici, PocitadloPrehledu::Pocet::Nevyhovujuce},
    };
    for (const auto& [label, pocet] : odkazy) {
        auto* odkaz = new OdkazPoctu(label);
        // The kind of count is copied into the lambda, since the table is local to this method.
        connect(odkaz, &OdkazPoctu::aktivovany, this, [this, pocet] { OtvorPocet(pocet); });
    }

    for (const auto& [label, nazovPopisku] : popisky) {
        // The names in the table must equal the object names given to the captions above, as the
        // caption found here is used at once.
        const QLabel* caption = findChild<QLabel*>(QLatin1String(nazovPopisku));
        const QRect navrh = label->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. For La_Datum the caption covers
        // 24 to 160, so the area starts at 160 + 1 + 6 = 167 and is 575 - 4 - 167 = 404 pixels
        // wide.
        const int zaciatok = caption->geometry().right() + 1 + MedzeraZaPopiskom;
        label->setProperty(Oblast,
                           QRect(zaciatok, navrh.top(), width() - OkrajOkna - zaciatok, navrh.height()));
    }
}

// Meant for the value labels of vytvorTelo: both rectangles come from properties set there, and a
// label without them would be treated as having an empty place.
void THlavni::zobrazHodnotu(QLabel* label, const QString& text)
{
    // A value wider than its label grows the label around its alignment, within the free width
    // of its row; what still does not fit is shortened where it is drawn and shown whole in a
    // tooltip. The label's text stays the value itself: the reports read it back.
    const QRect navrh = label->property(NavrhovaGeometrie).toRect();
    const QRect oblast = label->property(Oblast).toRect();
    const QString riadok = ValueLabel::oneLine(text);
    const int potreba = label->fontMetrics().horizontalAdvance(riadok) + 2;
    // Starting from the designed place lets a short value shrink a label that an earlier long one
    // had widened.
    QRect r = navrh;
    if (potreba > navrh.width()) {
        // The width stops at the free area, or at the designed width if that is larger, so a label
        // does not get narrower than designed.
        const int sirka = std::min(potreba, std::max(oblast.width(), navrh.width()));
        const Qt::Alignment a = label->alignment();
        int vlavo = navrh.left();
        // Right-aligned labels keep their right edge and centred ones their middle; left-aligned
        // ones keep the left edge set above.
        if (a & Qt::AlignRight)
            vlavo = navrh.right() + 1 - sirka;
        else if (a & Qt::AlignHCenter)
            vlavo = navrh.center().x() + 1 - sirka / 2;
        // Moves the label back into its row. La_Datum needing 202 pixels would start at 289 - 202
        // = 87, over its caption, so it starts at 167 and extends to the right instead. The width
        // is at most that of the wider rectangle, so the lower bound cannot exceed the upper one,
        // as std::clamp requires.
        vlavo = std::clamp(vlavo, std::min(oblast.left(), navrh.left()),
                           std::max(oblast.right(), navrh.right()) + 1 - sirka);
        r = QRect(vlavo, navrh.top(), sirka, navrh.height());
    }
    label->setGeometry(r);
    label->setText(text);
    // A tooltip is set when the text is cut off or differs from its one-line form; otherwise it is
    // cleared, so the one of a previous value does not linger.
    label->setToolTip(potreba > r.width() || riadok != text ? plainToolTip(text) : QString());
}

// Must run after vytvorMenu, because it looks up that method's strips by name and uses the panel
// fields.
void THlavni::nastavBarvy()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    // The body is white whatever the theme, so its text is black whatever the theme: a dark
    // theme's light text would vanish on it.
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    // Changes the background role alone in a copy of the widget's palette. The two strips show it
    // because vytvorMenu turned on their automatic background filling.
    auto barva = [](QWidget* w, const QColor& color) {
        QPalette wp = w->palette();
        wp.setColor(QPalette::Window, color);
        w->setPalette(wp);
    };
    barva(findChild<QWidget*>(QStringLiteral("Panel_Menu")), BarvaMenu);
    for (MenuPanel* panel : {Panel_Prehledy, Panel_Servis, Panel_Napoveda, Panel_Konec})
        barva(panel, BarvaMenu);
    barva(findChild<QWidget*>(QStringLiteral("Linka")), BarvaLinky);
}

void THlavni::Panel_AkceMouseEnter(MenuPanel* panel)
{
    // The same green as the keyboard focus colour in pripojKlavesnici, so hovering and focus look
    // alike.
    panel->setCaptionColor(QColor(0, 255, 0));
}

void THlavni::Panel_AkceMouseLeave(MenuPanel* panel)
{
    panel->setCaptionColor(Qt::white);
}

// Shared by mouse and keyboard. popup() returns at once, which lets otevriMenuZKlavesnice select
// the first entry after this call.
void THlavni::otevriMenu(MenuPanel* panel, QMenu* menu)
{
    const QRect frame = frameGeometry();
    // The bar starts at the window's left edge, so panel->x() also serves as an offset within the
    // window. With the frame at x = 100, the second panel (x = 107) opens its menu at 100 + 107 +
    // 8 = 215.
    menu->popup(QPoint(frame.left() + panel->x() + 8, frame.top() + 30 + 32));
}

void THlavni::closeEvent(QCloseEvent* event)
{
    // Closing is accepted without a question, so the data is released first, while the window
    // still exists.
    FormClose();
    event->accept();
}

void THlavni::FormClose()
{
    // The data set works through the connection, so it is closed before it.
    if (ADODataSet_Funkce->isOpen())
        ADODataSet_Funkce->close();
    ADOConnection1.close();
}

void THlavni::Akce_KonecExecute()
{
    // close() sends a close event, so leaving through the menu bar releases the database just as
    // the window's close button does.
    close();
}
