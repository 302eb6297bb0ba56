/*
 * Runs the six overview reports over the table TerminyMereni. A fixed table gives each report its
 * query, kind of date limit, template and print call; SpustPrehled finds the entry through the
 * number in the action's name and settles the limit. It then hands the print module a callback
 * that fills the caller's data set. Number and date come first, so a wrong action or a cancelled
 * picker ends the run before the data set is touched.
 */
#include "Prehledy.h"

#include "BusyCursor.h"
#include "DataSet.h"
#include "Dialogy.h"
#include "Tisk.h"

#include <stdexcept>

namespace {

// Building and room lead the sort because the reports using this query go through the extended
// call, whose variant 2 groups by them.
constexpr char DotazVse[] = "SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id";
// The comparison is strict: with a limit of 31.1.2024 an appliance due that very day is left out.
constexpr char DotazDo[] = "SELECT * FROM TerminyMereni WHERE TerminPristiRev < ";

using Limit = PrehledovaSestava::Limit;

// Entries must stay in number order without gaps, since SpustPrehled takes report n from index n -
// 1.
const std::array<PrehledovaSestava, 6> Sestavy = {{
    {1, "Celkový prehľad spotrebičov", DotazVse, Limit::Zadny, "Sestava01.fr3", true},
    {2, "Spotrebiče s končiacou platnosťou revízie do 1 mesiaca", DotazDo, Limit::JedenMesic, "Sestava02.fr3",
     false},
    {3, "Spotrebiče s končiacou platnosťou revízie v termíne podľa zadania", DotazDo, Limit::VyberUzivatele,
     "Sestava02.fr3", false},
    {4, "Celkový prehľad spotrebičov s poznámkou", DotazVse, Limit::Zadny, "Sestava04.fr3", true},
    {5, "Spotrebiče s končiacou platnosťou revízie do 1 mesiaca s poznámkou", DotazDo, Limit::JedenMesic,
     "Sestava05.fr3", false},
    {6, "Spotrebiče s končiacou platnosťou revízie v termíne podľa zadania s poznámkou", DotazDo,
     Limit::VyberUzivatele, "Sestava05.fr3", false},
}};

/// Closes the scratch data set when the report is done, however it ends.
class ZavriPriKonci
{
public:
    explicit ZavriPriKonci(DataSet& dataSet) : m_dataSet(dataSet) {}
    // Runs once the print call has returned or thrown, so the records stay open while the module
    // reads them.
    ~ZavriPriKonci() { m_dataSet.close(); }
    ZavriPriKonci(const ZavriPriKonci&) = delete;
    ZavriPriKonci& operator=(const ZavriPriKonci&) = delete;

private:
    DataSet& m_dataSet;
};

} // namespace

const std::array<PrehledovaSestava, 6>& PrehledoveSestavy()
{
    return Sestavy;
}

int CisloSestavy(const QString& nazevAkce)
{
    bool ok = false;
    // "Akce_Sestava04" leaves "04", giving 4; "07" is out of range and a shorter name leaves
    // nothing to read, so both give 0.
    const int cislo = nazevAkce.mid(12).toInt(&ok, 10);
    return ok && cislo >= 1 && cislo <= int(Sestavy.size()) ? cislo : 0;
}

QString ParametrySestavy(const QString& datumExportu, const QString& majitel, const QString& zhotovitel)
{
    return QStringLiteral("DatumExportuDatabaze|") + datumExportu + QStringLiteral("|MajitelSpotrebicu|") +
           majitel + QStringLiteral("|ReviziProvedl|") + zhotovitel;
}

QString DotazSestavy(const PrehledovaSestava& sestava, const QDate& limit)
{
    QString dotaz = QString::fromUtf8(sestava.dotaz);
    if (sestava.limit != Limit::Zadny)
        dotaz += DatumSQL(limit);
    return dotaz;
}

void SpustPrehled(const QString& cestaAplikace, DataSet& funkce, const PozadavekPrehledu& pozadavek,
                  const VyberDatumFunkce& vyberDatum)
{
    const int cislo = CisloSestavy(pozadavek.nazevAkce);
    if (cislo == 0)
        throw std::invalid_argument("Akcia " + pozadavek.nazevAkce.toStdString() + " nie je prehľad.");
    const PrehledovaSestava& sestava = Sestavy[std::size_t(cislo - 1)];

    const QString parametry =
        ParametrySestavy(pozadavek.posledniAktualizace, pozadavek.majitel, pozadavek.revizeVyhotovil);

    // Stays null for a report without a limit, where DotazSestavy ignores it.
    QDate limit;
    if (sestava.limit == Limit::VyberUzivatele) {
        QDate vybrany = pozadavek.dnes;
        if (!vyberDatum(vybrany, QStringLiteral("Datum")))
            return;
        limit = vybrany;
    } else if (sestava.limit == Limit::JedenMesic) {
        // A day the next month lacks becomes its last day: 31.1.2024 gives 29.2.2024.
        limit = pozadavek.dnes.addMonths(1);
    }

    const QString predloha = cestaAplikace + QStringLiteral("Ses_SK/") + QString::fromUtf8(sestava.predloha);

    // Sorting a large table takes a moment before the print module shows anything: done aside,
    // so that the window goes on painting, while the module readies the report.
    const ZavriPriKonci zavri(funkce);
    const OtevreniDat otevri = [&](const std::function<void()>& meanwhile) {
        // Lives only as long as the callback, so it is gone before the report call.
        const BusyCursor kurzor;
        funkce.close();
        funkce.setCommandText(DotazSestavy(sestava, limit));
        funkce.openAside(meanwhile);
    };
    if (sestava.rozsirena)
        SpustSestavuRozsirenou(cestaAplikace, predloha, pozadavek.titulekAkce, parametry, 2, funkce, otevri);
    else
        SpustSestavuStandard(cestaAplikace, predloha, pozadavek.titulekAkce, parametry, funkce, otevri);
}
