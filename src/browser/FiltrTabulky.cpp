/*
 * Filters a data set by typed text without blocking the window. An edit starts the m_odklad delay,
 * pouzi() then hands the text to the data set, and hladajDalej() searches in short steps that the
 * m_krok timer repeats while the data set reports that it is still filtering. obnovStav() writes
 * the progress or an empty result beside the field after each step, and dokonci() runs whatever is
 * left in one go.
 */
#include "FiltrTabulky.h"

#include "BusyCursor.h"
#include "DataError.h"
#include "DataSet.h"
#include "Dialogy.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Long enough to type a word without a search per letter, short enough to feel immediate.
constexpr int OdkladMs = 200;
// A step of the search: well under a frame, so typing and scrolling stay smooth.
constexpr int KrokMs = 25;

} // namespace

FiltrTabulky::FiltrTabulky(DataSet* dataSet, QWidget* parent) : QWidget(parent), m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("Panel_Filtr"));

    La_Filtr = new QLabel(QStringLiteral("&Filter:"), this);
    La_Filtr->setObjectName(QStringLiteral("La_Filtr"));
    La_Filtr->setGeometry(8, 8, 40, 13);

    Ed_Filtr = new QLineEdit(this);
    Ed_Filtr->setObjectName(QStringLiteral("Ed_Filtr"));
    Ed_Filtr->setGeometry(52, 4, 240, 21);
    Ed_Filtr->setClearButtonEnabled(true);
    Ed_Filtr->setPlaceholderText(QStringLiteral("text v ktoromkoľvek stĺpci"));
    Ed_Filtr->setToolTip(QStringLiteral("Zobrazí len záznamy, v ktorých niektorý stĺpec obsahuje tento text "
                                        "(na veľkosti písmen a diakritike nezáleží)."));
    La_Filtr->setBuddy(Ed_Filtr);

    La_StavFiltra = new QLabel(this);
    La_StavFiltra->setObjectName(QStringLiteral("La_StavFiltra"));
    La_StavFiltra->setGeometry(304, 8, 300, 13);

    m_odklad.setSingleShot(true);
    m_odklad.setInterval(OdkladMs);
    connect(&m_odklad, &QTimer::timeout, this, &FiltrTabulky::pouzi);
    // Each edit restarts the delay, so the filter is applied 200 ms after the last key, not once
    // per letter.
    connect(Ed_Filtr, &QLineEdit::textEdited, this, [this] { m_odklad.start(); });
    connect(Ed_Filtr, &QLineEdit::returnPressed, this, &FiltrTabulky::pouzi);
    // The clear button changes the text without an edit signal.
    connect(Ed_Filtr, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            pouzi();
    });

    // An interval of 0 fires once the event loop has handled its waiting events, so input and
    // painting get their turn between steps.
    m_krok.setInterval(0);
    connect(&m_krok, &QTimer::timeout, this, &FiltrTabulky::hladajDalej);
}

void FiltrTabulky::pouzi()
{
    m_odklad.stop();
    // Pressing Enter again on the same text must not start the search over.
    if (!m_dataSet->isOpen() || Ed_Filtr->text() == m_dataSet->filter())
        return;
    try {
        m_dataSet->setFilter(Ed_Filtr->text());
    } catch (const DataError& error) {
        ZobrazChybu(error.message());
    }
    hladajDalej();
}

void FiltrTabulky::hladajDalej()
{
    try {
        if (m_dataSet->filtering())
            m_dataSet->searchFilter(KrokMs);
    } catch (const DataError& error) {
        m_krok.stop();
        ZobrazChybu(error.message());
    }
    // Asked again, because the step above may have finished the search.
    if (m_dataSet->filtering())
        m_krok.start();
    else
        m_krok.stop();
    obnovStav();
}

void FiltrTabulky::dokonci()
{
    // A running delay means that the latest text has not reached the data set yet.
    if (m_odklad.isActive())
        pouzi();
    if (!m_dataSet->filtering())
        return;
    BusyCursor busy;
    m_dataSet->completeFilter();
    m_krok.stop();
    obnovStav();
}

void FiltrTabulky::obnovStav()
{
    // Tested first, because finding no match so far proves nothing until the search ends. The
    // percentage is cut, not rounded: 0.999 shows as 99.
    if (m_dataSet->filtering()) {
        La_StavFiltra->setText(
            QStringLiteral("Prehľadáva sa… %1 %").arg(int(m_dataSet->filterProgress() * 100.0)));
    } else if (m_dataSet->isOpen() && !m_dataSet->filter().isEmpty() && m_dataSet->recordCount() == 0) {
        La_StavFiltra->setText(QStringLiteral("Žiadny záznam neobsahuje „%1“.").arg(m_dataSet->filter()));
    } else {
        La_StavFiltra->clear();
    }
}
