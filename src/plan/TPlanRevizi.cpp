/*
 * Shows the plan as a stacked bar chart with one chosen part of a bar, and hands that part's
 * selection to the callback m_otvor. prepocitaj counts, has zostavGraf build a new chart and ends
 * in ukazVyber, which shows the choice in the chart and the label. Clicks and keys change the
 * choice through VyberStlpec and open it through OtvorStlpec. m_sady finds the bar set of a group
 * and period; its pointers belong to the current chart, so it is refilled with each new one.
 * Printing and the PDF share Vytlac, which draws that same live chart.
 */
#include "TPlanRevizi.h"

#include "BusyCursor.h"
#include "DataError.h"
#include "Dialogy.h"
#include "OknoNaObrazovce.h"
#include "PlanGraf.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

const QColor FarbaPoTermine(200, 40, 40);
const QColor FarbaTerminu(40, 110, 180);
const QColor FarbaVyberu(245, 170, 30);

// Colours of the buildings' parts, distinct side by side.
const QColor FarbyBudov[] = {
    QColor(40, 110, 180),  QColor(230, 130, 30), QColor(60, 160, 80),   QColor(200, 60, 60),
    QColor(140, 100, 190), QColor(140, 90, 70),  QColor(220, 120, 190), QColor(120, 120, 120),
    QColor(180, 180, 40),  QColor(40, 180, 190), QColor(90, 90, 160),   QColor(170, 170, 170),
};

// Slovak has three forms: 1 spotrebič, 2 to 4 spotrebiče, and spotrebičov for 0 and from 5 up.
QString pocetSpotrebicov(int pocet)
{
    const char16_t* slovo = pocet == 1                 ? u"spotrebič"
                            : pocet >= 2 && pocet <= 4 ? u"spotrebiče"
                                                       : u"spotrebičov";
    return QStringLiteral("%1 %2").arg(pocet).arg(QStringView(slovo));
}

/// An axis of whole numbers: ticks on 1, 2 or 5 times a power of ten, the top on a tick.
void nastavOsPoctov(QValueAxis* os, int najviac)
{
    // Looks for the smallest step of which five reach najviac. For 37 the steps 1, 2 and 5 reach
    // 5, 10 and 25, and 10 reaches 50, so the step is 10, the top 40 and the ticks are five.
    int krok = 1;
    for (int mocnina = 1; krok * 5 < najviac; mocnina *= 10) {
        for (int nasobok : {1, 2, 5}) {
            krok = nasobok * mocnina;
            // Leaves the inner loop only; the outer one then ends by its own condition, which is
            // the opposite of this one.
            if (krok * 5 >= najviac)
                break;
        }
    }
    // Rounds up to a whole step. The minimum of one step gives an empty plan an axis from 0 to 1
    // instead of one without height.
    const int vrch = std::max(1, (najviac + krok - 1) / krok) * krok;
    os->setRange(0, vrch);
    os->setTickCount(vrch / krok + 1);
    os->setLabelFormat(QStringLiteral("%d"));
}

} // namespace

TPlanRevizi::TPlanRevizi(Database& database, const QDate& dnes, const QString& majitel, OtvorenieVyberu otvor,
                         QWidget* owner)
    : QDialog(owner), m_database(database), m_dnes(dnes), m_majitel(majitel), m_otvor(std::move(otvor))
{
    setObjectName(QStringLiteral("PlanRevizi"));
    setWindowTitle(QStringLiteral("Plán revízií"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Smaller where the screen is: at a large scale the designed size may not fit.
    const QSize volne = OknoNaObrazovce::volneMisto(this);
    resize(QSize(960, 600).boundedTo(volne));
    setMinimumSize(QSize(640, 420).boundedTo(volne));

    Graf_Plan = new PlanGraf(this);
    Graf_Plan->setObjectName(QStringLiteral("Graf_Plan"));
    Graf_Plan->setToolTip(QStringLiteral("Kliknutím na stĺpec, alebo šípkami a klávesom Enter, sa otvorí "
                                         "zoznam jeho spotrebičov."));
    connect(Graf_Plan, &PlanGraf::posun, this, &TPlanRevizi::posunVyber);
    // The choice is read when the key is pressed, not when the connection is made.
    connect(Graf_Plan, &PlanGraf::potvrdenie, this, [this] { OtvorStlpec(m_obdobie, m_skupina); });

    Ch_PodlaBudov = new QCheckBox(QStringLiteral("Rozdeliť podľa &budov"), this);
    Ch_PodlaBudov->setObjectName(QStringLiteral("Ch_PodlaBudov"));
    connect(Ch_PodlaBudov, &QCheckBox::toggled, this, &TPlanRevizi::NastavPodlaBudov);

    La_Vyber = new QLabel(this);
    La_Vyber->setObjectName(QStringLiteral("La_Vyber"));
    La_Vyber->setTextFormat(Qt::PlainText);
    // A long building's name wraps rather than widening the window past the screen.
    La_Vyber->setWordWrap(true);

    Tl_Tlac = new QPushButton(QStringLiteral("&Tlačiť…"), this);
    Tl_Tlac->setObjectName(QStringLiteral("Tl_Tlac"));
    connect(Tl_Tlac, &QPushButton::clicked, this, &TPlanRevizi::Akce_TlacExecute);
    Tl_Pdf = new QPushButton(QStringLiteral("Uložiť do &PDF…"), this);
    Tl_Pdf->setObjectName(QStringLiteral("Tl_Pdf"));
    connect(Tl_Pdf, &QPushButton::clicked, this, &TPlanRevizi::Akce_PdfExecute);
    Tl_Zavriet = new QPushButton(QStringLiteral("&Zavrieť"), this);
    Tl_Zavriet->setObjectName(QStringLiteral("Tl_Zavriet"));
    connect(Tl_Zavriet, &QPushButton::clicked, this, &QDialog::reject);
    // Push buttons in a dialog are auto-default, so Enter pressed on the check box, for example,
    // would click one of them.
    for (QPushButton* tlacidlo : {Tl_Tlac, Tl_Pdf, Tl_Zavriet})
        tlacidlo->setAutoDefault(false);

    auto* spodok = new QHBoxLayout;
    spodok->addWidget(Ch_PodlaBudov);
    spodok->addStretch(1);
    spodok->addWidget(Tl_Tlac);
    spodok->addWidget(Tl_Pdf);
    spodok->addWidget(Tl_Zavriet);
    auto* rozlozenie = new QVBoxLayout(this);
    rozlozenie->addWidget(Graf_Plan, 1);
    rozlozenie->addWidget(La_Vyber);
    rozlozenie->addLayout(spodok);

    // Needs the chart view, the check box and the label, so it comes after their creation. A
    // DataError from this first count is not caught here and leaves the constructor.
    prepocitaj();
    // Whether the table has the column is known only after the count.
    Ch_PodlaBudov->setEnabled(m_plan.maBudovy());
    if (!m_plan.maBudovy())
        Ch_PodlaBudov->setToolTip(QStringLiteral("Tabuľka nemá stĺpec Budova."));
    // Lets the arrow keys work as soon as the window opens.
    Graf_Plan->setFocus();
}

TPlanRevizi::~TPlanRevizi() = default;

void TPlanRevizi::showEvent(QShowEvent* event)
{
    // Centres the window at its first showing only. Showing it again, or restoring it from the
    // task bar (a spontaneous event), leaves it where the user put it.
    if (!event->spontaneous() && !m_umiestnene) {
        m_umiestnene = true;
        OknoNaObrazovce::naStred(this);
    }
    QDialog::showEvent(event);
}

void TPlanRevizi::NastavPodlaBudov(bool podlaBudov)
{
    // For a call from code, setChecked emits toggled and so runs this method again with the box
    // already matching. The outer call returns at once, and the plan is counted a single time.
    if (Ch_PodlaBudov->isChecked() != podlaBudov) {
        Ch_PodlaBudov->setChecked(podlaBudov); // comes back here through toggled
        return;
    }
    try {
        prepocitaj();
    } catch (const DataError& error) {
        ZobrazChybu(error.message());
    }
}

void TPlanRevizi::prepocitaj()
{
    {
        // The inner block ends the life of busy before the chart is built.
        BusyCursor busy;
        m_plan = PlanRevizi::spocitaj(m_database, m_dnes, Ch_PodlaBudov->isChecked());
    }
    zostavGraf();
    // The new plan may have fewer groups: going from split to unsplit leaves one, so group 4
    // becomes 0. This must precede ukazVyber, which uses the index. The period needs no such
    // limit, as there are 13 in every plan.
    m_skupina = std::min<int>(m_skupina, int(m_plan.skupiny().size()) - 1);
    ukazVyber();
}

QString TPlanRevizi::nadpis() const
{
    return QStringLiteral("Revízie spotrebičov v nasledujúcich 12 mesiacoch (k %1)")
        .arg(m_dnes.toString(QStringLiteral("d.M.yyyy")));
}

void TPlanRevizi::zostavGraf()
{
    auto* graf = new QChart;
    graf->setTitle(nadpis());
    QFont pismoNadpisu = graf->titleFont();
    pismoNadpisu.setBold(true);
    // A font sized in pixels reports a point size of -1, so its pixel size is enlarged by the same
    // fifth instead.
    if (pismoNadpisu.pointSizeF() > 0)
        pismoNadpisu.setPointSizeF(pismoNadpisu.pointSizeF() * 1.2);
    else
        pismoNadpisu.setPixelSize(pismoNadpisu.pixelSize() * 6 / 5);
    graf->setTitleFont(pismoNadpisu);
    graf->setAnimationOptions(QChart::NoAnimation);

    auto* rad = new QStackedBarSeries;
    m_sady.assign(m_plan.skupiny().size(), std::vector<QBarSet*>(PlanRevizi::PocetObdobi, nullptr));
    int najviac = 0;
    // The parts of a bar are stacked, so the axis has to fit the sum over the groups rather than
    // the largest part.
    for (int o = 0; o < PlanRevizi::PocetObdobi; ++o)
        najviac = std::max(najviac, m_plan.pocet(o));

    const auto pridajSadu = [&](const QString& nazov, const QColor& farba) {
        auto* sada = new QBarSet(nazov);
        sada->setColor(farba);
        sada->setBorderColor(farba.darker(130));
        sada->setSelectedColor(FarbaVyberu);
        // The series takes ownership of the set, and with it the chart that the series is added
        // to.
        rad->append(sada);
        return sada;
    };
    if (!m_plan.podlaBudov()) {
        // Overdue ones in red beside the months in blue: two sets that never share a bar.
        QBarSet* poTermine = pridajSadu(QStringLiteral("Po termíne"), FarbaPoTermine);
        QBarSet* terminy = pridajSadu(QStringLiteral("Termín revízie"), FarbaTerminu);
        for (int o = 0; o < PlanRevizi::PocetObdobi; ++o) {
            // Both sets get a value for all 13 periods, zero where the other one has the bar, so
            // that a bar's index in its set equals the period.
            poTermine->append(o == 0 ? m_plan.pocet(o, 0) : 0);
            terminy->append(o == 0 ? 0 : m_plan.pocet(o, 0));
            m_sady[0][std::size_t(o)] = o == 0 ? poTermine : terminy;
        }
        rad->setLabelsVisible(true);
        rad->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        rad->setLabelsFormat(QStringLiteral("@value"));
    } else {
        // There are at most ten named groups, the rest and those without a building, so the twelve
        // colours do not repeat.
        const int farieb = int(std::size(FarbyBudov));
        for (std::size_t s = 0; s < m_plan.skupiny().size(); ++s) {
            QBarSet* sada = pridajSadu(m_plan.skupiny()[s].nazov, FarbyBudov[int(s) % farieb]);
            for (int o = 0; o < PlanRevizi::PocetObdobi; ++o) {
                sada->append(m_plan.pocet(o, int(s)));
                m_sady[s][std::size_t(o)] = sada;
            }
        }
    }
    for (std::size_t s = 0; s < m_sady.size(); ++s) {
        // Unsplit, one set stands in twelve of the 13 places of the row. Connecting it once per
        // place would open the list twelve times for one click.
        QList<QBarSet*> sady;
        for (QBarSet* sada : m_sady[s]) {
            if (!sady.contains(sada))
                sady.append(sada);
        }
        for (QBarSet* sada : sady) {
            const int skupina = int(s);
            connect(sada, &QBarSet::clicked, this, [this, skupina](int obdobie) {
                // Chosen before it is opened, so the highlight and the label already match the
                // list that opens.
                VyberStlpec(obdobie, skupina);
                OtvorStlpec(obdobie, skupina);
            });
            connect(sada, &QBarSet::hovered, this, [this, skupina](bool nad, int obdobie) {
                Graf_Plan->setToolTip(nad ? m_plan.vyber(obdobie, skupina).nazov + QStringLiteral(": ") +
                                                pocetSpotrebicov(m_plan.pocet(obdobie, skupina))
                                          : QString());
            });
        }
    }
    graf->addSeries(rad);

    auto* osObdobi = new QBarCategoryAxis;
    QStringList popisy;
    // Axis labels are drawn as HTML. The text is escaped before the line break is put in, as the
    // other order would show "<br>" as text.
    for (const PlanRevizi::Obdobie& o : m_plan.obdobia())
        popisy << o.popisOsi.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    osObdobi->append(popisy);
    // attachAxis works only for a series and an axis that are both in the chart already, so
    // addSeries and addAxis come first.
    graf->addAxis(osObdobi, Qt::AlignBottom);
    rad->attachAxis(osObdobi);
    auto* osPoctov = new QValueAxis;
    nastavOsPoctov(osPoctov, najviac);
    osPoctov->setTitleText(QStringLiteral("Počet spotrebičov"));
    graf->addAxis(osPoctov, Qt::AlignLeft);
    rad->attachAxis(osPoctov);

    graf->legend()->setVisible(true);
    graf->legend()->setAlignment(m_plan.podlaBudov() ? Qt::AlignRight : Qt::AlignBottom);

    // setChart leaves the former chart to the caller, who must delete it. Its bar sets go with it,
    // which is possible here because m_sady already points to the new ones.
    QChart* predtym = Graf_Plan->chart();
    Graf_Plan->setChart(graf);
    delete predtym;
}

QBarSet* TPlanRevizi::sadaBarov(int obdobie, int skupina) const
{
    if (skupina < 0 || skupina >= int(m_sady.size()) || obdobie < 0 || obdobie >= PlanRevizi::PocetObdobi)
        return nullptr;
    return m_sady[std::size_t(skupina)][std::size_t(obdobie)];
}

void TPlanRevizi::VyberStlpec(int obdobie, int skupina)
{
    // Steps beyond the edge stop there: from period 4, Home gives 4 - 1000 = -996 and so period 0.
    m_obdobie = std::clamp(obdobie, 0, PlanRevizi::PocetObdobi - 1);
    m_skupina = std::clamp(skupina, 0, int(m_plan.skupiny().size()) - 1);
    ukazVyber();
}

void TPlanRevizi::posunVyber(int doprava, int nahor)
{
    VyberStlpec(m_obdobie + doprava, m_skupina + nahor);
}

void TPlanRevizi::ukazVyber()
{
    // All sets are cleared first, since the bar chosen before may belong to another set than the
    // new one.
    for (const auto& sady : m_sady) {
        for (QBarSet* sada : sady)
            sada->deselectAllBars();
    }
    if (QBarSet* sada = sadaBarov(m_obdobie, m_skupina))
        sada->selectBar(m_obdobie);
    La_Vyber->setText(m_plan.vyber(m_obdobie, m_skupina).nazov + QStringLiteral(": ") +
                      pocetSpotrebicov(m_plan.pocet(m_obdobie, m_skupina)));
}

void TPlanRevizi::OtvorStlpec(int obdobie, int skupina)
{
    // Indexes out of range are ignored here, not clamped, so that no other bar's list opens. A bar
    // with the count 0 is opened like any other.
    if (obdobie < 0 || obdobie >= PlanRevizi::PocetObdobi || skupina < 0 ||
        skupina >= int(m_plan.skupiny().size()))
        return;
    if (m_otvor)
        m_otvor(m_plan.vyber(obdobie, skupina));
}

void TPlanRevizi::Vytlac(QPrinter& printer)
{
    QPainter p(&printer);
    const QRect strana = p.viewport();
    // A quarter of an inch in the printer's own units, for example 300 at 1200 dots per inch. The
    // chart begins one and a half such lines below the top.
    const int riadok = printer.resolution() / 4;
    QFont pismo = font();
    pismo.setPointSizeF(9);
    p.setFont(pismo);
    QString hlavicka = QStringLiteral("Plán revízií");
    if (!m_majitel.isEmpty())
        hlavicka += QStringLiteral(" – ") + m_majitel;
    p.drawText(QRect(strana.left(), strana.top(), strana.width(), riadok), Qt::AlignLeft | Qt::AlignVCenter,
               hlavicka);
    p.drawText(QRect(strana.left(), strana.top(), strana.width(), riadok), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Vytlačené %1").arg(m_dnes.toString(QStringLiteral("d.M.yyyy"))));
    const QRect ciel(strana.left(), strana.top() + riadok * 3 / 2, strana.width(),
                     strana.height() - riadok * 3 / 2);
    // The chart drawn afresh at the page's size, without the highlight of the chosen bar.
    for (const auto& sady : m_sady) {
        for (QBarSet* sada : sady)
            sada->deselectAllBars();
    }
    // Laid out for a page a thousand points wide, whatever the window's size, then scaled.
    QChart* graf = Graf_Plan->chart();
    const QSizeF velkost = graf->size();
    // Takes the proportions of the target, so that scaling fills it without distortion: 3000 by
    // 1800 units give a layout of 1000 by 600.
    const QSizeF naStranu(1000.0, 1000.0 * ciel.height() / ciel.width());
    graf->resize(naStranu);
    Graf_Plan->scene()->render(&p, ciel, QRectF(graf->pos(), naStranu));
    // The window shows this same chart, so its size and then the highlight are put back after
    // drawing.
    graf->resize(velkost);
    ukazVyber();
}

bool TPlanRevizi::UlozPdf(const QString& fileName, QString* chyba)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Plán revízií"));
    printer.setCreator(QStringLiteral("Omnira - kontrolník"));
    if (!printer.isValid()) {
        // The caller may pass null when it does not need the message.
        if (chyba)
            *chyba = QStringLiteral("PDF sa nedá pripraviť.");
        return false;
    }
    Vytlac(printer);
    // Vytlac returns no result, so success is judged by the file. Its painter was destroyed on
    // return, which finishes the document.
    const QFileInfo subor(fileName);
    if (!subor.isFile() || subor.size() == 0) {
        if (chyba)
            *chyba =
                QStringLiteral("Súbor „%1“ sa nepodarilo zapísať.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return true;
}

void TPlanRevizi::Akce_TlacExecute()
{
    // Orientation and name are set before the dialog, which starts from the printer's settings and
    // writes the user's choices back into it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Plán revízií"));
    printer.setCreator(QStringLiteral("Omnira - kontrolník"));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Tlač plánu revízií"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Vytlac(printer);
}

void TPlanRevizi::Akce_PdfExecute()
{
    QFileDialog dialog(this, QStringLiteral("Uložiť plán revízií do PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Dokument PDF (*.pdf)"));
    // Added to a name typed without an extension: "plan" is saved as "plan.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("PlanRevizii.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString chyba;
    if (!UlozPdf(dialog.selectedFiles().constFirst(), &chyba))
        ZobrazVarovani(windowTitle(), chyba);
}
