#include "SearchDialog.h"

#include "Clock.h"
#include "ErrorText.h"
#include "ModuleMessage.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "TextMatcher.h"
#include "Tp07.h"
#include "WaitCursor.h"
#include "WorkProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

/// Records read at once: the first step is small; later steps grow while they stay well below
/// StepMs, so the windows keep painting and Cancel keeps answering.
constexpr int FirstStep = 256;
constexpr int LargestStep = 1 << 16;
constexpr qint64 StepMs = 40;
/// The progress shows once the search looks like taking this long: long enough (a million records)
/// that it should be possible to stop it.
constexpr int ProgressAfterMs = 1000;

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
        // A field whose texts cannot hold the text looked for (letters in a date) is not read;
        // when no field is left, no record can match.
        std::erase_if(fields, [&](int field) { return !matcher.canMatchIn(m_data.textCharacters(field)); });
        const int count = fields.empty() ? 0 : m_data.recordCount();
        // recNo counts from 1, so as a row index it is already the record after the current one.
        const int start = fromStart ? 0 : std::max(0, m_data.recNo());
        // Shown only when the search takes long (a million records), so it can be stopped; the
        // windows repaint meanwhile.
        WorkProgress progress(this, "Tp07_HledaniPrubeh", qs(m_texts.searching), qs(m_texts.cancel), start,
                              std::max(start, count), ProgressAfterMs);
        int step = FirstStep;
        for (int row = start; row < count && hit < 0;) {
            if (!progress.step(row)) {
                cancelled = true;
                break;
            }
            const int end = count - row > step ? row + step : count;
            // The records may still be read ahead on a thread of their own: the windows paint
            // while they are.
            if (!m_data.textsReady(row, end, fields)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const qint64 began = Clock::steadyMSecs();
            QElapsedTimer timer;
            timer.start();
            m_data.textsAtLeast(row, end, fields, matcher.shortestMatch(),
                                [&](int record, std::span<const QStringView> texts) {
                                    for (const QStringView text : texts) {
                                        if (matcher.matches(text)) {
                                            hit = record;
                                            return false;
                                        }
                                    }
                                    return true;
                                });
            row = end;
            // The longer of the program's clock (which tests may pin) and the real time.
            const qint64 took = std::max(Clock::steadyMSecs() - began, timer.elapsed());
            if (took * 2 < StepMs && step < LargestStep)
                step *= 2;
            else if (took > StepMs && step > FirstStep)
                step /= 2;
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
