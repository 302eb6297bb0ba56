#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tp07DataSet;
struct ModuleTexts;

/// The search over the application's data set: a text, one column or all, from the first record
/// or from the one after the current record. A hit becomes the data set's current record, so the
/// application's views follow it; the dialog stays open for the next search.
class SearchDialog : public QDialog
{
public:
    SearchDialog(Tp07DataSet& data, const ModuleTexts& texts, QWidget* parent);

    /// Searches and moves to the hit; false (after saying so) when there is none.
    bool search(bool fromStart);

private:
    void updateButtons();

    Tp07DataSet& m_data;
    const ModuleTexts& m_texts;
    QLineEdit* m_text = nullptr;
    QComboBox* m_column = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_matchDiacritics = nullptr;
    QPushButton* m_fromStart = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_result = nullptr;
};
