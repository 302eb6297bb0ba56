/*
 * Builds the data browser window and runs its life from opening to closing. The constructor makes
 * the surface, the data set with its source, then the actions, buttons, form page and table page,
 * since later steps use what earlier ones made; it then connects the source's signals and opens
 * the data set. Both grids, the edits and the counter follow that one data set, so a move in one
 * place shows in the others. Controls are placed by hand in umistiPrvky, which runs again whenever
 * the surface changes size. Closing the window passes through done, which closes the data set
 * first.
 */
#include "TZobrazeniDat.h"

#include "ActionButton.h"
#include "BrowserIcons.h"
#include "BusyCursor.h"
#include "Chranene.h"
#include "DBGrid.h"
#include "DataError.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Database.h"
#include "Dialogy.h"
#include "FiltrTabulky.h"
#include "OknoNaObrazovce.h"
#include "ProhlizecHost.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The client size the window opens with, and its smallest size.
constexpr int Sirka = 722;
// The notebook gets what the two panels leave: at opening 507 - 2 * 41 = 425.
constexpr int Vyska = 507;
// Fits one row of buttons: 8 above, 25 for the button and 8 below make 41.
constexpr int VyskaPanelu = 41;

// The list grid's margin below it inside the notebook (425 high at opening, grid 8 + 401).
constexpr int OkrajPodSeznamem = 16;

// Label La_<field> and edit Ed_<field> for the column <field>.
struct PoleFormulare
{
    // Column name in the data set, and also the ending of the object names La_ and Ed_ that
    // vytvorFormular gives the two controls.
    const char* field;
    const char* caption;
    // Pointers to members, so that one loop can create the controls and still store each in its
    // own named member of the window.
    QLabel* TZobrazeniDat::*label;
    QLineEdit* TZobrazeniDat::*edit;
    // Top of the edit on the form page; the label stands 3 pixels lower, so 16 for the edit gives
    // 19 for its label.
    int top;
    // Width of the edit, which starts at 280: the widest, 424, ends at 704 and so stays inside the
    // 722 of the smallest surface.
    int width;
};

// In tab order, which differs from the order on screen at "Poznámka" and "Rok výroby".
const PoleFormulare PoleVPoradi[] = {
    {"Nazev", "Názov", &TZobrazeniDat::La_Nazev, &TZobrazeniDat::Ed_Nazev, 16, 193},
    {"Typ", "Typ", &TZobrazeniDat::La_Typ, &TZobrazeniDat::Ed_Typ, 40, 193},
    {"Vyrobce", "Výrobca", &TZobrazeniDat::La_Vyrobce, &TZobrazeniDat::Ed_Vyrobce, 64, 193},
    {"KodRFID", "Kód RFID", &TZobrazeniDat::La_KodRFID, &TZobrazeniDat::Ed_KodRFID, 88, 193},
    {"CarovyKod", "Čiarový kód", &TZobrazeniDat::La_CarovyKod, &TZobrazeniDat::Ed_CarovyKod, 112, 193},
    {"InventarniCislo", "Inventarné číslo", &TZobrazeniDat::La_InventarniCislo,
     &TZobrazeniDat::Ed_InventarniCislo, 136, 193},
    {"VyrobniCislo", "Výrobné číslo", &TZobrazeniDat::La_VyrobniCislo, &TZobrazeniDat::Ed_VyrobniCislo, 160,
     193},
    {"Budova", "Budova", &TZobrazeniDat::La_Budova, &TZobrazeniDat::Ed_Budova, 184, 193},
    {"Mistnost", "Miestnosť", &TZobrazeniDat::La_Mistnost, &TZobrazeniDat::Ed_Mistnost, 208, 193},
    {"HmotnaOdpoved", "Hmotná odpoved.", &TZobrazeniDat::La_HmotnaOdpoved, &TZobrazeniDat::Ed_HmotnaOdpoved,
     232, 193},
    {"Poznamka", "Poznámka", &TZobrazeniDat::La_Poznamka, &TZobrazeniDat::Ed_Poznamka, 280, 424},
    {"RokVyroby", "Rok výroby", &TZobrazeniDat::La_RokVyroby, &TZobrazeniDat::Ed_RokVyroby, 256, 65},
    {"DatumRevize", "Dátum revize", &TZobrazeniDat::La_DatumRevize, &TZobrazeniDat::Ed_DatumRevize, 304, 89},
    {"TerminPristiRev", "Dátum příští revize", &TZobrazeniDat::La_TerminPristiRev,
     &TZobrazeniDat::Ed_TerminPristiRev, 328, 89},
};

// The captions hold accented letters, so the bytes are decoded as UTF-8; plain names pass through
// the same way.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Makes a right-aligned label, so that captions of different length end at the same edge beside
// their edits. With the form's geometry that edge is 176 + 97 = 273, 7 pixels before the edits.
// Plain text format keeps Qt from reading a caption as markup.
QLabel* popisek(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}

} // namespace

// The host is kept by reference and must outlive the window. An empty query means the whole table
// TerminyMereni. The order of the steps matters: the buttons need the actions, the grids and the
// filter bar need the data source and the data set, and umistiPrvky touches the panels, the
// notebook and both grids without testing for null.
TZobrazeniDat::TZobrazeniDat(ProhlizecHost& host, QWidget* owner, const QString& nazovVyberu,
                             const QString& dotaz)
    : QDialog(owner), m_host(host),
      m_dotaz(dotaz.isEmpty() ? QStringLiteral("SELECT * FROM TerminyMereni") : dotaz)
{
    setObjectName(QStringLiteral("ZobrazeniDat"));
    setWindowTitle(nazovVyberu.isEmpty() ? QStringLiteral("Celkové hodnotenie")
                                         : QStringLiteral("Celkové hodnotenie – ") + nazovVyberu);
    // This call replaces the whole set of flags, so what the frame is to have must be listed here;
    // it adds the minimise and maximise buttons to a dialog.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The size is in pixels because the controls are placed at fixed pixel positions;
    // NastavSirkySloupcu also measures the column titles with this font.
    QFont pismo(QStringLiteral("Tahoma"));
    pismo.setPixelSize(11);
    setFont(pismo);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
    setPalette(paleta);
    setAutoFillBackground(true);
    vytvorPlochu();

    ADODataSet1 = new DataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->setConnection(&m_host.Pripojeni());
    DataSource1 = new DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(ADODataSet1);

    vytvorAkce();
    vytvorPanely();
    vytvorFormular();
    vytvorTabulku();
    nastavPoradiTabulatoru();
    umistiPrvky();

    // After the grids, whose models are connected first and so are up to date when these run.
    connect(DataSource1, &DataSource::layoutChange, this, [this] { SpustChranene([this] { obnovPole(); }); });
    // Two separate guards, so that an error while filling the edits does not keep the counter, the
    // navigation and the evaluation from being brought up to date.
    connect(DataSource1, &DataSource::dataChange, this, [this] {
        SpustChranene([this] { obnovPole(); });
        SpustChranene([this] { DataSource1DataChange(); });
    });

    // Comes last because opening the data set can set off the connections above, which use the
    // finished controls. The guard keeps a failed opening from throwing out of the constructor, so
    // the caller still gets a window.
    SpustChranene([this] { FormCreate(); });
}

TZobrazeniDat::~TZobrazeniDat() = default;

// Creates an action owned by the window and ties it to a handler. The handler runs inside
// SpustChranene because an exception must not escape into Qt's event loop; the Execute methods may
// therefore throw.
QAction* TZobrazeniDat::akce(const char* name, const QString& caption, void (TZobrazeniDat::*handler)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(u8(name));
    // Shortcuts work on both pages, whichever control has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget; adding it to the window makes
    // it independent of the button that shows it.
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { SpustChranene([this, handler] { (this->*handler)(); }); });
    return action;
}

// Must run before vytvorPanely and vytvorFormular, which hand these actions to their buttons.
void TZobrazeniDat::vytvorAkce()
{
    Akce_NaZacatek = akce("Akce_NaZacatek", QStringLiteral("Přechod na první položku"),
                          &TZobrazeniDat::Akce_NaZacatekExecute);
    Akce_Vzad =
        akce("Akce_Vzad", QStringLiteral("Přechod na předchozí položku"), &TZobrazeniDat::Akce_VzadExecute);
    Akce_Vpred = akce("Akce_Vpred", QStringLiteral("Přechod na následující položku"),
                      &TZobrazeniDat::Akce_VpredExecute);
    Akce_NaKonec = akce("Akce_NaKonec", QStringLiteral("Přechod na poslední položku"),
                        &TZobrazeniDat::Akce_NaKonecExecute);
    // The caption names the page the command leads to, not the one shown. It starts as the table
    // because FormCreate opens the form page; Akce_PrepinacExecute changes it with each switch.
    Akce_Prepinac = akce("Akce_Prepinac", QStringLiteral("Tabulka"), &TZobrazeniDat::Akce_PrepinacExecute);
    Akce_Storno = akce("Akce_Storno", QStringLiteral("Storno"), &TZobrazeniDat::Akce_StornoExecute);
    // As a shortcut Escape goes through Akce_StornoExecute and close(), so it ends in done just
    // like the Storno button.
    Akce_Storno->setShortcut(QKeySequence(Qt::Key_Escape));
    Akce_Hledat = akce("Akce_Hledat", QStringLiteral("Hľadať"), &TZobrazeniDat::Akce_HledatExecute);
    Akce_Hledat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Akce_TiskTabulky =
        akce("Akce_TiskTabulky", QStringLiteral("Tlač"), &TZobrazeniDat::Akce_TiskTabulkyExecute);
    Akce_TiskTabulky->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Akce_Export = akce("Akce_Export", QStringLiteral("Export"), &TZobrazeniDat::Akce_ExportExecute);
    Akce_Export->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Akce_Napoveda = akce("Akce_Napoveda", QStringLiteral("Nápoveda"), &TZobrazeniDat::Akce_NapovedaExecute);
    Akce_Napoveda->setShortcut(QKeySequence(Qt::Key_F1));
    Akce_VypisVlastnosti = akce("Akce_VypisVlastnosti", QStringLiteral("Vlastnosti"),
                                &TZobrazeniDat::Akce_VypisVlastnostiExecute);
    Akce_VypisZaznamu =
        akce("Akce_VypisZaznamu", QStringLiteral("Výpis"), &TZobrazeniDat::Akce_VypisZaznamuExecute);
}

void TZobrazeniDat::vytvorPanely()
{
    auto panel = [this](const char* name) {
        auto* frame = new QFrame(m_plocha);
        frame->setObjectName(u8(name));
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return frame;
    };
    PanelHorni = panel("PanelHorni");
    // Reads PanelHorni at the time of the call, so the panel has to exist before the first button
    // is made.
    auto tlacitko = [this](const char* name, QAction* action, int left) {
        auto* button = new ActionButton(action, PanelHorni);
        button->setObjectName(u8(name));
        button->setGeometry(left, 8, 75, 25);
        return button;
    };
    Tl_Prepinac = tlacitko("Tl_Prepinac", Akce_Prepinac, 8);
    Tl_Hledat = tlacitko("Tl_Hledat", Akce_Hledat, 144);
    Tl_TiskTabulky = tlacitko("Tl_TiskTabulky", Akce_TiskTabulky, 224);
    Tl_Export = tlacitko("Tl_Export", Akce_Export, 304);
    Tl_VypisVlastnosti = tlacitko("Tl_VypisVlastnosti", Akce_VypisVlastnosti, 472);
    // The left positions of this button and the next are used again in umistiPrvky, which moves
    // both with the window's width; a change here must be made there too.
    Tl_Napoveda = tlacitko("Tl_Napoveda", Akce_Napoveda, 552);
    Tl_Storno = tlacitko("Tl_Storno", Akce_Storno, 632);

    Notebook1 = new QStackedWidget(m_plocha);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    PanelSpodni = panel("PanelSpodni");
    auto rychle = [this](const char* name, QAction* action, BrowserIcons::Navigation picture, int left) {
        action->setIcon(BrowserIcons::navigation(picture));
        // The buttons show only a picture, so the tooltip has to name the command.
        action->setToolTip(action->text());
        auto* button = new QToolButton(PanelSpodni);
        button->setObjectName(u8(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(16, 16));
        // Clicking through the records leaves the focus where it was, for example in a grid or an
        // edit. For the same reason these buttons are not in the tab order.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(left, 8, 33, 25);
        return button;
    };
    Tl_NaZacatek = rychle("Tl_NaZacatek", Akce_NaZacatek, BrowserIcons::Navigation::First, 8);
    Tl_Vzad = rychle("Tl_Vzad", Akce_Vzad, BrowserIcons::Navigation::Previous, 40);
    Tl_Vpred = rychle("Tl_Vpred", Akce_Vpred, BrowserIcons::Navigation::Next, 72);
    Tl_NaKonec = rychle("Tl_NaKonec", Akce_NaKonec, BrowserIcons::Navigation::Last, 104);

    La_Pocitadlo = new QLabel(QStringLiteral("0 z 0"), PanelSpodni);
    La_Pocitadlo->setObjectName(QStringLiteral("La_Pocitadlo"));
    La_Pocitadlo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    La_Pocitadlo->setGeometry(152, 14, 89, 13);
}

// Adds the form page, which must be the first page of the notebook: FormCreate and
// Akce_PrepinacExecute address the pages by index, 0 for the form and 1 for the table.
void TZobrazeniDat::vytvorFormular()
{
    auto* stranka = new QWidget(Notebook1);
    stranka->setObjectName(QStringLiteral("Formular"));
    Notebook1->addWidget(stranka);

    // The list shows the single column of names from the same data source as the table grid, so
    // choosing a row here moves the record for the whole window.
    DBGrid2 = new DBGrid(DataSource1, {{QStringLiteral("Nazev"), QStringLiteral("Název")}}, stranka);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(8, 8, 161, 401);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->horizontalHeader()->hide();
    DBGrid2->setIndicator(false);
    DBGrid2->setShowGrid(false);
    // Not needed, as FormCreate makes the only column fit the width.
    DBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (const PoleFormulare& pole : PoleVPoradi) {
        const QString field = u8(pole.field);
        QLabel* label = popisek(stranka, QStringLiteral("La_") + field, u8(pole.caption),
                                QRect(176, pole.top + 3, 97, 13));
        auto* edit = new QLineEdit(stranka);
        edit->setObjectName(QStringLiteral("Ed_") + field);
        edit->setGeometry(280, pole.top, pole.width, 21);
        // Read-only rather than disabled, so the text can still be selected and copied.
        edit->setReadOnly(true);
        // A line edit keeps 32,767 characters by default and silently drops the rest of a note.
        edit->setMaxLength(std::numeric_limits<int>::max());
        this->*pole.label = label;
        this->*pole.edit = edit;
        // Kept in the order of PoleVPoradi; nastavPoradiTabulatoru builds the tab order from this
        // list and obnovPole fills the edits from it.
        m_pole.append({label, edit, field});
    }

    La_CelkoveHodnoceni = popisek(stranka, QStringLiteral("La_CelkoveHodnoceni"),
                                  QStringLiteral("Celkové hodnocení"), QRect(176, 355, 97, 13));
    // Has no text yet: DataSource1DataChange writes the evaluation and sizes the label to it.
    La_Hodnoceni = new QLabel(stranka);
    La_Hodnoceni->setObjectName(QStringLiteral("La_Hodnoceni"));
    La_Hodnoceni->move(288, 355);
    La_Hodnoceni->adjustSize();

    Tl_VypisZaznamu = new ActionButton(Akce_VypisZaznamu, stranka);
    Tl_VypisZaznamu->setObjectName(QStringLiteral("Tl_VypisZaznamu"));
    Tl_VypisZaznamu->setOwnCaption(QStringLiteral("Výpis"));
    Tl_VypisZaznamu->setGeometry(280, 384, 75, 25);
}

// Adds the table page as index 1, after the form. The filter bar works on the shared data set, so
// filtering here also narrows the list and the records of the form page.
void TZobrazeniDat::vytvorTabulku()
{
    auto* stranka = new QWidget(Notebook1);
    stranka->setObjectName(QStringLiteral("Tabulka"));
    Notebook1->addWidget(stranka);

    Panel_Filtr = new FiltrTabulky(ADODataSet1, stranka);

    DBGrid1 = new DBGrid(DataSource1, {}, stranka);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setIndicator(true);
    DBGrid1->setShowGrid(true);
    QHeaderView* nazvy = DBGrid1->horizontalHeader();
    // The header reports sectionClicked only for clickable sections, and the sorting depends on
    // that signal.
    nazvy->setSectionsClickable(true);
    nazvy->setSortIndicatorShown(false);
    connect(nazvy, &QHeaderView::sectionClicked, this,
            [this](int column) { SpustChranene([this, column] { ZoradPodlaStlpca(column); }); });
}

// Picks the next sort from the one the data set has now, not from the header. Three clicks on the
// title of field 4 ask for setSort(4, false), setSort(4, true) and setSort(-1, false), where -1
// stands for no sorting. A click on another title starts again with ascending.
void TZobrazeniDat::ZoradPodlaStlpca(int column)
{
    // A column's place in the grid need not be its field number; a negative result means there is
    // no field to sort by.
    const int field = DBGrid1->dataModel()->fieldOf(column);
    if (field < 0 || !ADODataSet1->isOpen())
        return;
    int podla = field;
    bool zostupne = false;
    if (ADODataSet1->sortField() == field) {
        if (ADODataSet1->sortDescending())
            podla = -1;
        else
            zostupne = true;
    }
    QHeaderView* nazvy = DBGrid1->horizontalHeader();
    {
        // The block ends the busy cursor as soon as the sort is over, also when it throws.
        BusyCursor busy;
        try {
            ADODataSet1->setSort(podla, zostupne);
        } catch (...) {
            // After a failed sort the arrow stays only if the data set still reports a sort field;
            // the error then goes on to the guard around the click.
            nazvy->setSortIndicatorShown(ADODataSet1->sortField() >= 0);
            throw;
        }
    }
    // The header turns its indicator on a click by itself; it is set here from the data set.
    nazvy->setSortIndicatorShown(podla >= 0);
    if (podla >= 0)
        nazvy->setSortIndicator(column, zostupne ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TZobrazeniDat::dokonciFilter()
{
    Panel_Filtr->dokonci();
}

// Links the top buttons, the list, the edits, the filter and the table grid into one chain. It
// needs both pages built; controls on the hidden page are skipped by Qt while tabbing.
void TZobrazeniDat::nastavPoradiTabulatoru()
{
    const QList<QWidget*> horni = {Tl_Prepinac,        Tl_Hledat,   Tl_TiskTabulky, Tl_Export,
                                   Tl_VypisVlastnosti, Tl_Napoveda, Tl_Storno};
    QList<QWidget*> formular = {DBGrid2};
    for (const VazanePole& pole : std::as_const(m_pole)) {
        formular.append(pole.edit);
        // The record listing's button comes between "Rok výroby" and "Dátum revize".
        if (pole.edit == Ed_RokVyroby)
            formular.append(Tl_VypisZaznamu);
    }
    QList<QWidget*> vse = horni + formular;
    vse.append(Panel_Filtr->Ed_Filtr);
    vse.append(DBGrid1);
    // Links neighbours from front to back, as setTabOrder needs for a chain: for A, B, C first A
    // to B, then B to C.
    for (qsizetype i = 1; i < vse.size(); ++i)
        setTabOrder(vse.at(i - 1), vse.at(i));
}

void TZobrazeniDat::vytvorPlochu()
{
    // Everything stands on one surface of the designed size at least. When the screen is
    // smaller than that (a large scale on a small screen) the window is made to fit the screen
    // and the surface scrolls in it; otherwise the surface is the window's whole client area.
    auto* posuvnik = new QScrollArea(this);
    posuvnik->setObjectName(QStringLiteral("PlochaPosuvnik"));
    posuvnik->setFrameShape(QFrame::NoFrame);
    // The surface follows the size of the window, but never below its minimum size; from there on
    // the scroll bars appear.
    posuvnik->setWidgetResizable(true);
    posuvnik->viewport()->setAutoFillBackground(false);
    // Created without a parent, because setWidget below takes ownership of it.
    m_plocha = new QWidget;
    m_plocha->setObjectName(QStringLiteral("Plocha"));
    m_plocha->setMinimumSize(Sirka, Vyska);
    // The surface is watched and not the window, as the surface can be larger than the window when
    // it scrolls.
    m_plocha->installEventFilter(this);
    posuvnik->setWidget(m_plocha);
    auto* rozlozeni = new QVBoxLayout(this);
    rozlozeni->setContentsMargins(0, 0, 0, 0);
    rozlozeni->addWidget(posuvnik);

    // Each dimension is limited on its own: with 1000 x 450 free the window becomes 722 x 450 and
    // scrolls only vertically.
    const QSize velikost = QSize(Sirka, Vyska).boundedTo(OknoNaObrazovce::volneMisto(this));
    setMinimumSize(velikost);
    resize(velikost);
}

// Places the controls anew when the surface has changed size; its width and height are already the
// new ones when the event arrives. The event is passed on, so the surface still handles it.
bool TZobrazeniDat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plocha && event->type() == QEvent::Resize)
        umistiPrvky();
    return QDialog::eventFilter(watched, event);
}

// Computes every position from the surface's present size, so it can be run any number of times.
// At a width of 822 Help moves to 822 - 722 + 552 = 652, which leaves the same 170 pixels to the
// right edge as at 722.
void TZobrazeniDat::umistiPrvky()
{
    const int w = m_plocha->width();
    const int h = m_plocha->height();
    PanelHorni->setGeometry(0, 0, w, VyskaPanelu);
    // Help and Storno keep their distance from the right edge.
    Tl_Napoveda->move(w - Sirka + 552, 8);
    Tl_Storno->move(w - Sirka + 632, 8);
    PanelSpodni->setGeometry(0, h - VyskaPanelu, w, VyskaPanelu);
    Notebook1->setGeometry(0, VyskaPanelu, w, h - 2 * VyskaPanelu);
    // Uses the notebook's height set just above: with a surface 607 high the notebook has 525 and
    // the list 525 - 8 - 16 = 501.
    DBGrid2->resize(DBGrid2->width(), Notebook1->height() - DBGrid2->y() - OkrajPodSeznamem);
    // Sizes come from the notebook and not from the page, because a stacked widget resizes only
    // the page it is showing.
    Panel_Filtr->setGeometry(0, 0, Notebook1->width(), FiltrTabulky::Vyska);
    DBGrid1->setGeometry(0, FiltrTabulky::Vyska, Notebook1->width(),
                         Notebook1->height() - FiltrTabulky::Vyska);
}

// Runs once, from the constructor, and is the only place that opens the data set. If opening
// throws, the damage check is skipped and the guard in the constructor takes the error.
void TZobrazeniDat::FormCreate()
{
    // The grid's client width is its width less the frame; the 18 pixels leave room for a
    // vertical scroll bar.
    DBGrid2->setColumnWidth(0, DBGrid2->width() - 2 * DBGrid2->frameWidth() - 18);
    Notebook1->setCurrentIndex(0);

    if (ADODataSet1->isOpen())
        ADODataSet1->close();
    ADODataSet1->setCommandText(m_dotaz);
    // Counting a million rows takes a while: aside, the windows painting meanwhile.
    ADODataSet1->openAside();

    // Rows that a damaged file lost are simply not in the data set: the user is told before the
    // window shows the rest as if it were all.
    QString poskozeni;
    // The check covers the table TerminyMereni whichever query is shown. It serves only the
    // warning, so a DataError from it leaves the message empty and the window opens without one.
    try {
        poskozeni = ADODataSet1->readingConnection()->checkTable(QStringLiteral("TerminyMereni")).message();
    } catch (const DataError&) {
    }
    if (!poskozeni.isEmpty())
        ZobrazVarovani(QStringLiteral("Upozornenie"), poskozeni);
}

// Centres the window on its first showing only, so a later one keeps the place the user gave it.
// Spontaneous events come from the window system, such as restoring a minimised window, and must
// not reset the column widths.
void TZobrazeniDat::showEvent(QShowEvent* event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        OknoNaObrazovce::naStred(this);
    }
    QDialog::showEvent(event);
    if (!event->spontaneous())
        SpustChranene([this] { FormShow(); });
}

void TZobrazeniDat::FormShow()
{
    NastavSirkySloupcu();
}

// Adds 5 pixels to the title and keeps at least 60: a title of 40 gives 60, one of 55 just reaches
// 60, and one of 80 gives 85.
int TZobrazeniDat::SirkaSloupce(int measuredTitleWidth)
{
    const int width = measuredTitleWidth + 5;
    return width < 60 ? 60 : width;
}

// Sets the widths by the titles alone, not by the values, and overrides widths the user has
// dragged. With no columns, as after a failed opening, it does nothing.
void TZobrazeniDat::NastavSirkySloupcu()
{
    const QFontMetrics metrics(font());
    const auto* model = DBGrid1->model();
    for (int i = 0; i < model->columnCount(); ++i) {
        const QString title = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        DBGrid1->setColumnWidth(i, SirkaSloupce(metrics.horizontalAdvance(title)));
    }
}

// Acts only on a change that leaves the window minimised; maximising and restoring pass by. A host
// without a main window may return null.
void TZobrazeniDat::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Minimising the browser minimises the whole program, as its main window goes with it.
    if (QWidget* hlavni = m_host.HlavniOkno())
        hlavni->showMinimized();
}

// Accepting, rejecting and closing the visible window all arrive here. The data set is closed
// before QDialog::done hides the window and lets exec() return. Showing the same object again does
// not reopen the data set.
void TZobrazeniDat::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The data set may never have opened, hence the test. The guard keeps an error in closing it from
// stopping done, so the window can still be closed.
void TZobrazeniDat::FormClose()
{
    SpustChranene([this] {
        if (ADODataSet1->isOpen())
            ADODataSet1->close();
    });
}
