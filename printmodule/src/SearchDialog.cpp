#include "SearchDialog.h"

#include "Clock.h"
#include "ErrorText.h"
#include "ModuleMessage.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "TextMatcher.h"
#include "Tp07.h"
#include "WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace {

/// How often a long search reports its progress (in records).
constexpr int ProgressInterval = 256;
/// The progress shows once the search has run this long and looks like taking at least
/// ProgressAfterMs in all: long enough (a million records) that it should be possible to stop it.
constexpr qint64 ProgressJudgedAfterMs = 50;
constexpr qint64 ProgressAfterMs = 1000;

bool takesLong(qint64 elapsedMs, qint64 done, qint64 total)
{
    return elapsedMs >= ProgressAfterMs ||
           (elapsedMs >= ProgressJudgedAfterMs && done > 0 && elapsedMs * total >= ProgressAfterMs * done);
}

} // namespace

SearchDialog::SearchDialog(Tp07DataSet& data, const ModuleTexts& texts, QWidget* parent)
    : QDialog(parent), m_data(data), m_texts(texts)
{
    setObjectName(qs("Tp07_Hledani"));
    setWindowTitle(qs(texts.searchTitle));

    m_text = new QLineEdit(this);
    m_text->setObjectName(qs("Ed_HledanyText"));
    m_text->setMinimumWidth(280);

    m_column = new QComboBox(this);
    m_column->setObjectName(qs("Cb_Sloupec"));
    m_column->addItem(qs(texts.allColumns), -1);
    const int fields = data.fieldCount();
    for (int field = 0; field < fields; ++field)
        m_column->addItem(data.fieldName(field), field);

    m_matchCase = new QCheckBox(qs(texts.matchCase), this);
    m_matchCase->setObjectName(qs("Chb_VelikostPismen"));
    m_matchDiacritics = new QCheckBox(qs(texts.matchDiacritics), this);
    m_matchDiacritics->setObjectName(qs("Chb_Diakritika"));

    m_result = new QLabel(this);
    m_result->setObjectName(qs("La_Vysledek"));

    auto* buttons = new QDialogButtonBox(this);
    m_fromStart = buttons->addButton(qs(texts.searchFromStart), QDialogButtonBox::ActionRole);
    m_fromStart->setObjectName(qs("Tl_OdZacatku"));
    m_next = buttons->addButton(qs(texts.searchNext), QDialogButtonBox::ActionRole);
    m_next->setObjectName(qs("Tl_Dalsi"));
    QPushButton* close = buttons->addButton(qs(texts.close), QDialogButtonBox::RejectRole);
    close->setObjectName(qs("Tl_Zavrit"));

    auto* form = new QFormLayout;
    form->addRow(qs(texts.searchText), m_text);
    form->addRow(qs(texts.searchColumn), m_column);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_matchDiacritics);
    layout->addWidget(m_result);
    layout->addWidget(buttons);

    connect(m_text, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(m_fromStart, &QPushButton::clicked, this, [this] { search(true); });
    connect(m_next, &QPushButton::clicked, this, [this] { search(false); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_fromStart->setDefault(true);
    updateButtons();
}

void SearchDialog::updateButtons()
{
    const bool any = !m_text->text().isEmpty();
    m_fromStart->setEnabled(any);
    m_next->setEnabled(any);
}

bool SearchDialog::search(bool fromStart)
{
    const TextMatcher matcher(m_text->text(), m_matchCase->isChecked(), m_matchDiacritics->isChecked());
    if (matcher.isEmpty())
        return false;

    std::vector<int> fields;
    if (const int chosen = m_column->currentData().toInt(); chosen >= 0) {
        fields.push_back(chosen);
    } else {
        for (int field = 0; field < m_data.fieldCount(); ++field)
            fields.push_back(field);
    }

    int hit = -1;
    bool cancelled = false;
    try {
        WaitCursor busy;
        const int count = m_data.recordCount();
        // recNo counts from 1, so as a row index it is already the record after the current one.
        const int start = fromStart ? 0 : std::max(0, m_data.recNo());
        // Shown by the program's clock (takesLong), never by the dialog's own timer: the dialog
        // gets no value before it is shown.
        QProgressDialog progress(qs(m_texts.searching), qs(m_texts.cancel), start, std::max(start, count),
                                 this);
        progress.setObjectName(qs("Tp07_HledaniPrubeh"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        const qint64 started = Clock::steadyMSecs();
        bool shown = false;
        for (int row = start; row < count && hit < 0; ++row) {
            for (const int field : fields) {
                if (matcher.matches(m_data.text(row, field))) {
                    hit = row;
                    break;
                }
            }
            if ((row - start) % ProgressInterval == ProgressInterval - 1) {
                if (!shown && takesLong(Clock::steadyMSecs() - started, row + 1 - start, count - start)) {
                    progress.show();
                    shown = true;
                }
                if (shown && !progress.wasCanceled()) {
                    progress.setValue(row);
                    QCoreApplication::processEvents();
                }
                if (progress.wasCanceled()) {
                    cancelled = true;
                    break;
                }
            }
        }
        if (hit >= 0)
            m_data.setRecNo(hit + 1);
    } catch (const std::exception& error) {
        m_result->clear();
        showModuleMessage(this, QMessageBox::Critical, errorText(error, m_texts), m_texts);
        return false;
    }

    if (cancelled) {
        m_result->clear();
        return false;
    }
    if (hit < 0) {
        m_result->clear();
        showModuleMessage(this, QMessageBox::Information, qs(m_texts.notFound).arg(m_text->text()), m_texts);
        return false;
    }
    m_result->setText(qs(m_texts.found).arg(hit + 1));
    m_next->setDefault(true);
    return true;
}
