/*
 * Carries out the window's commands and shows the current record on the form page, in the counter
 * and in the evaluation. The navigation commands only move the data set; the display follows
 * through the data source's signals, which call obnovPole and DataSource1DataChange. Commands that
 * need the complete set of records first let the filter's search finish. Errors are left to the
 * guard that akce puts around the handlers.
 */
#include "TZobrazeniDat.h"

#include "DataSet.h"
#include "Dialogy.h"
#include "PlainText.h"
#include "ProhlizecHost.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>

// A closed data set and a column that the query does not return both give index -1, and so an
// empty edit without a tooltip.
void TZobrazeniDat::obnovPole()
{
    const bool otevreny = ADODataSet1->isOpen();
    for (const VazanePole& pole : std::as_const(m_pole)) {
        const int field = otevreny ? ADODataSet1->fieldIndex(pole.fieldName) : -1;
        const QString text = field >= 0 ? ADODataSet1->displayText(field) : QString();
        pole.edit->setText(text);
        // setText leaves the cursor at the end, which would scroll a long text to its last part.
        pole.edit->setCursorPosition(0);
        // The edit scrolls; what it cannot show at once is shown in its tooltip.
        const int viditelne =
            pole.edit->width() - 2 * pole.edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
        // With a frame of 2 pixels an edit 193 wide has 193 - 4 - 4 = 185 for text; only a wider
        // text gets a tooltip, and an old one is cleared.
        pole.edit->setToolTip(
            pole.edit->fontMetrics().horizontalAdvance(text) > viditelne ? plainToolTip(text) : QString());
    }
}

void TZobrazeniDat::DataSource1DataChange()
{
    // Records count from 1 and a negative number means none. At 1 of 5 only the forward commands
    // are enabled, at 5 of 5 only the backward ones, and an empty set shows 0 and disables all
    // four.
    const int cislo = ADODataSet1->recNo();
    const int pocet = ADODataSet1->recordCount();
    La_Pocitadlo->setText(QStringLiteral("Záznam: %1 z %2").arg(cislo < 0 ? 0 : cislo).arg(pocet));
    // A counter of a large table is wider than its place: it grows to the right, where the
    // panel is empty, rather than being cut.
    La_Pocitadlo->resize(qMax(89, La_Pocitadlo->sizeHint().width()), 13);

    Akce_NaZacatek->setEnabled(cislo > 1);
    Akce_Vzad->setEnabled(Akce_NaZacatek->isEnabled());
    Akce_Vpred->setEnabled(cislo < pocet && pocet > 0);
    Akce_NaKonec->setEnabled(Akce_Vpred->isEnabled());

    // The column is looked up first, so a query without it is shown as not passing instead of
    // being asked for its value.
    const bool vyhovuje = ADODataSet1->fieldIndex(QStringLiteral("CelkoveHodnoceni")) >= 0 &&
                          ADODataSet1->boolByName(QStringLiteral("CelkoveHodnoceni"));
    QFont pismo = La_Hodnoceni->font();
    pismo.setBold(!vyhovuje);
    La_Hodnoceni->setFont(pismo);
    QPalette paleta = La_Hodnoceni->palette();
    // The normal colour comes from the application, as the label's own may still be red from the
    // previous record.
    paleta.setColor(QPalette::WindowText,
                    vyhovuje ? QApplication::palette().color(QPalette::WindowText) : QColor(255, 0, 0));
    La_Hodnoceni->setPalette(paleta);
    La_Hodnoceni->setText(vyhovuje ? QStringLiteral("vyhovuje") : QStringLiteral("nevyhovuje"));
    La_Hodnoceni->adjustSize();
}

void TZobrazeniDat::Akce_NaZacatekExecute()
{
    ADODataSet1->first();
}

// A step that runs past the beginning is followed by first(), so the window stays on a record;
// Akce_VpredExecute does the same at the end.
void TZobrazeniDat::Akce_VzadExecute()
{
    ADODataSet1->prior();
    if (ADODataSet1->bof())
        ADODataSet1->first();
}

void TZobrazeniDat::Akce_VpredExecute()
{
    ADODataSet1->next();
    if (ADODataSet1->eof())
        ADODataSet1->last();
}

// Without finishing the search, last() would stop at the last match found so far.
void TZobrazeniDat::Akce_NaKonecExecute()
{
    dokonciFilter();
    ADODataSet1->last();
}

void TZobrazeniDat::Akce_PrepinacExecute()
{
    if (Notebook1->currentIndex() == 1) {
        Notebook1->setCurrentIndex(0);
        Akce_Prepinac->setText(QStringLiteral("Tabulka"));
    } else {
        Notebook1->setCurrentIndex(1);
        Akce_Prepinac->setText(QStringLiteral("Formulár"));
    }
}

// close() reaches done through QDialog's reject, and there the data set is closed.
void TZobrazeniDat::Akce_StornoExecute()
{
    close();
}

void TZobrazeniDat::Akce_HledatExecute()
{
    dokonciFilter();
    m_host.Hledat(*ADODataSet1);
}

void TZobrazeniDat::Akce_TiskTabulkyExecute()
{
    // The report reads the data set from start to end, so a search still running would leave
    // records out.
    dokonciFilter();
    m_host.SpustSestavuStandard(m_host.CestaAplikaceHost() + QStringLiteral("Ses/") +
                                    QStringLiteral("Sestava02.fr3"),
                                QStringLiteral("Přehled spotřebičů"), QString(), *ADODataSet1);
}

void TZobrazeniDat::Akce_ExportExecute()
{
    dokonciFilter();
    if (!ADODataSet1->isOpen()) {
        ZobrazInfo(QStringLiteral("Nie je otvorený dataset..."));
        return;
    }
    m_host.ExportujData(*ADODataSet1, QStringLiteral("OmnoraExportDat"));
}

void TZobrazeniDat::Akce_NapovedaExecute()
{
    m_host.NapovedaZobrazeniDat();
}

void TZobrazeniDat::Akce_VypisVlastnostiExecute()
{
    ZobrazText(TitulekVlastnosti(*ADODataSet1), TextVlastnosti(*ADODataSet1), 500, 350, true, 3, true, false);
}

// The listing is made from the form page's controls, so it also works while the table page is
// shown.
void TZobrazeniDat::Akce_VypisZaznamuExecute()
{
    ZobrazText(windowTitle(), TextVypisuZaznamu(), 550, 330, false, 2, true, true);
}
