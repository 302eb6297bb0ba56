#pragma once

#include <QTimer>
#include <QWidget>

class DataSet;
class QLabel;
class QLineEdit;

/// The filter bar above the table grid: the records shown are those in which some column
/// contains the typed text, letter case and diacritics aside. A large table is searched in short
/// steps between the window's events, so the first matches show at once and the window stays
/// live; the bar says how far the search has come.
class FiltrTabulky : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Vyska = 29;

    FiltrTabulky(DataSet* dataSet, QWidget* parent = nullptr);

    /// Applies the typed text now instead of after the pause in typing.
    void pouzi();
    /// Completes a search still running, under the busy cursor: for commands that read every
    /// record (export, printing, the search of the print module).
    void dokonci();

    QLabel* La_Filtr = nullptr;
    QLineEdit* Ed_Filtr = nullptr;
    QLabel* La_StavFiltra = nullptr;

private:
    void hladajDalej();
    void obnovStav();

    DataSet* m_dataSet;
    QTimer m_odklad; ///< the pause in typing after which the text is applied
    QTimer m_krok;   ///< one step of the search per turn of the event loop
};
