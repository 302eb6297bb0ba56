#pragma once

#include "VyberSpotrebicov.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

/// The year's plan of inspections: how many appliances fall due in each of the next twelve
/// calendar months (the current one from today), and how many are overdue already, in total or
/// split by building. Each count comes with the selection (VyberSpotrebicov) of its appliances,
/// whose condition selects exactly the rows counted.
///
/// The counts are made in one pass over the due dates and buildings; a bar's appliances are
/// those whose TerminPristiRev lies in its period (overdue: before today, as on the overview)
/// and, when split, whose Budova equals the building as the database compares text (letter case
/// aside). Buildings beyond the most frequent ones share one group, and appliances without a
/// building have their own.
class PlanRevizi
{
public:
    /// Buildings shown on their own; the rest share "Ostatné budovy".
    static constexpr int NajviacBudov = 10;
    /// Periods: the overdue ones, then twelve months.
    static constexpr int PocetObdobi = 13;

    struct Obdobie
    {
        QString nazov;    ///< "po termíne", "marec 2025"
        QString popisOsi; ///< on the chart's axis, in two lines: "po\ntermíne", "mar\n2025"
        QDate od;         ///< first day; invalid for the overdue ones
        QDate doDna;      ///< the day after the last (exclusive)
    };
    struct Skupina
    {
        QString nazov;     ///< the building as stored, "Bez budovy", "Ostatné budovy"; empty unsplit
        QString vTitulku;  ///< in a selection's name: "budova A", "bez budovy", "ostatné budovy"
        QString podmienka; ///< the condition on Budova; empty unsplit
    };

    /// Counts over the appliance table of database as of today. Throws DataError when the table
    /// cannot be read; split is ignored when the table has no column Budova.
    static PlanRevizi spocitaj(Database& database, const QDate& dnes, bool podlaBudov);

    const QDate& dnes() const { return m_dnes; }
    bool podlaBudov() const { return m_podlaBudov; }
    /// Whether the table has buildings to split by.
    bool maBudovy() const { return m_maBudovy; }
    const std::vector<Obdobie>& obdobia() const { return m_obdobia; }
    const std::vector<Skupina>& skupiny() const { return m_skupiny; }
    int pocet(int obdobie, int skupina) const
    {
        return m_pocty[std::size_t(skupina * PocetObdobi + obdobie)];
    }
    /// The number of a period in all groups.
    int pocet(int obdobie) const;
    /// The appliances of one bar (one group's part of it when split).
    VyberSpotrebicov vyber(int obdobie, int skupina) const;
    /// The appliances of a whole period.
    VyberSpotrebicov vyber(int obdobie) const;

    /// The periods as of today: the overdue ones, the rest of this month, the eleven months after.
    static std::vector<Obdobie> obdobiaOd(const QDate& dnes);

private:
    QString podmienkaObdobia(int obdobie) const;

    QDate m_dnes;
    bool m_podlaBudov = false;
    bool m_maBudovy = false;
    std::vector<Obdobie> m_obdobia;
    std::vector<Skupina> m_skupiny;
    std::vector<int> m_pocty; ///< per group, per period
};
