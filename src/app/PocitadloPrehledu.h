#pragma once

#include "VyberSpotrebicov.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

class DataSet;

/// What the overview shows, as read from the database. A figure that was not read is unset: its
/// label keeps its design text.
struct UdajePrehledu
{
    std::optional<QString> majitel;      ///< owner (key Firma)
    std::optional<QDate> dnes;           ///< today, once the reading got past the owner
    std::optional<QString> datumExportu; ///< date of the export, as stored (key DatumExportuDB)
    std::optional<int> celkem;           ///< appliances
    std::optional<int> poTermine;        ///< overdue: next inspection before today
    std::optional<int> doMesiaca;        ///< due before today plus one calendar month
    std::optional<int> nevyhovujuce;     ///< failing their last inspection
    std::optional<QString> zhotovitel;   ///< the inspection maker (key Nazev)
    /// The reading got past the four counts: the warning marks follow those that were read.
    bool poPoctoch = false;

    /// Damage kept some figures from being read; the others count the rows that could be read.
    bool neuplne = false;
    /// The error for the generic error report, empty when there is none. An error other than
    /// damage (a missing column, say) ends the reading where it happened, leaving the figures after
    /// it unset; damage only costs the figure it hit, and the first such error is given here once
    /// every figure was tried.
    QString chyba;
};

/// The overview's readers and counters: the queries the overview runs on the scratch data set,
/// one at a time, each closing the data set again, also when it fails.
///
/// It holds no window and shows nothing, so it can be used (and tested) without the main window.
class PocitadloPrehledu
{
public:
    /// dataSet: the scratch data set, on an open connection; used in turn, closed between uses.
    explicit PocitadloPrehledu(DataSet& dataSet) : m_dataSet(dataSet) {}

    QString NactiDatumExportu();
    QString NactiFirmu();
    QString NactiZhotovitele();
    int PocetSpotrebicu();
    int PocetSTerminemPred(const QDate& datum);
    int PocetNevyhovujicich();

    /// What damage a file's two tables show: the warning for the user (each damaged table in a
    /// paragraph of its own, then that the overview counts only what could be read), or an empty
    /// text for a sound file. A table that cannot be read at all is left to the overview's error.
    QString Poskodenie();

    /// Every figure of the overview, in the overview's order (the owner, the export date, the
    /// four counts, the maker); today's date decides the two date counts.
    UdajePrehledu Spocitaj(const QDate& dnes);

    /// The four counts of the overview.
    enum class Pocet { Celkem, PoTermine, DoMesiaca, Nevyhovujuce };
    /// The appliances a count counts, as of today (dnes decides the two date counts).
    static VyberSpotrebicov Vyber(Pocet pocet, const QDate& dnes);
    static VyberSpotrebicov VyberVsetkych();
    /// Due before datum; nazov names the selection, the date is added to it.
    static VyberSpotrebicov VyberSTerminomPred(const QDate& datum, const QString& nazov = QString());
    static VyberSpotrebicov VyberNevyhovujucich();

    /// The paragraph the damage warning ends with.
    static QString PoznamkaKPoskodeniu();

private:
    static QString sqlSpotrebicu();
    static QString sqlSTerminemPred(const QDate& datum);
    static QString sqlNevyhovujicich();
    /// The four counts (Pocet's order) from one reading of the table; nothing when it failed.
    std::optional<std::array<int, 4>> poctyNaraz(const QDate& dnes);
    QString nactiHodnotu(const QString& sql);
    int nactiPocet(const QString& sql);

    DataSet& m_dataSet;
};
