#pragma once

#include "PlanRevizi.h"

#include <QDate>
#include <QDialog>
#include <functional>

class Database;
class PlanGraf;
class QBarSet;
class QCheckBox;
class QLabel;
class QPrinter;
class QPushButton;

/// The year's plan: a bar chart of the inspections due in each of the next twelve months and of
/// those overdue already, in total or split by building. A bar (or its building's part) clicked,
/// or chosen with the arrow keys and Enter, opens the data browser on its appliances; the chart
/// prints, and saves as PDF, with the date and the owner above it.
class TPlanRevizi : public QDialog
{
    Q_OBJECT
public:
    /// Opens the data browser on a selection of appliances.
    using OtvorenieVyberu = std::function<void(const VyberSpotrebicov&)>;

    /// Counts the plan at once; throws DataError when the table cannot be read.
    TPlanRevizi(Database& database, const QDate& dnes, const QString& majitel, OtvorenieVyberu otvor,
                QWidget* owner = nullptr);
    ~TPlanRevizi() override;

    const PlanRevizi& plan() const { return m_plan; }
    /// The bar set that draws a group (the unsplit chart draws the overdue bar in a set of its own).
    QBarSet* sadaBarov(int obdobie, int skupina) const;

    /// Split by building or not; counts again.
    void NastavPodlaBudov(bool podlaBudov);
    /// Opens the browser on one bar (one group's part of it).
    void OtvorStlpec(int obdobie, int skupina);
    /// Chooses a bar as the arrow keys do; Enter then opens it.
    void VyberStlpec(int obdobie, int skupina);
    int vybraneObdobie() const { return m_obdobie; }
    int vybranaSkupina() const { return m_skupina; }

    /// Paints the page: the title, the date and owner, the chart filling the rest.
    void Vytlac(QPrinter& printer);
    /// Writes the page as a PDF file; false with the reason in chyba when it cannot be written.
    bool UlozPdf(const QString& fileName, QString* chyba = nullptr);

    void Akce_TlacExecute();
    void Akce_PdfExecute();

    PlanGraf* Graf_Plan = nullptr;
    QCheckBox* Ch_PodlaBudov = nullptr;
    QLabel* La_Vyber = nullptr;
    QPushButton* Tl_Tlac = nullptr;
    QPushButton* Tl_Pdf = nullptr;
    QPushButton* Tl_Zavriet = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepocitaj();
    void zostavGraf();
    void posunVyber(int doprava, int nahor);
    void ukazVyber();
    QString nadpis() const;

    Database& m_database;
    QDate m_dnes;
    QString m_majitel;
    OtvorenieVyberu m_otvor;
    PlanRevizi m_plan;
    /// Per group, the bar set of each period (unsplit: the overdue period has a set of its own).
    std::vector<std::vector<QBarSet*>> m_sady;
    int m_obdobie = 1;
    int m_skupina = 0;
    bool m_umiestnene = false;
};
