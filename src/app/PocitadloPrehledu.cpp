/*
 * Reads the overview's texts and counts through one shared data set, which is why the queries run
 * strictly one after another. Spocitaj drives the whole reading: it tries the four counts together
 * in poctyNaraz and falls back to the single counters when that gives nothing. The Vyber functions
 * supply the conditions that the counting queries are built from, so a count and the selection
 * belonging to it cannot drift apart. Errors arrive as DataError, and Spocitaj sorts them into
 * damage, which it reads past, and others, which end the reading.
 */
#include "PocitadloPrehledu.h"

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "Dialogy.h"
#include "ResultSet.h"
#include "ZavreniNaKonci.h"

#include <QStringList>

QString PocitadloPrehledu::nactiHodnotu(const QString& sql)
{
    m_dataSet.close();
    m_dataSet.setCommandText(sql);
    // Created before open(), so its destructor runs also when opening or reading throws; the
    // returned text is taken before that.
    ZavreniNaKonci zavreni(m_dataSet);
    m_dataSet.open();
    return m_dataSet.textByName(QStringLiteral("Hodnota"));
}

int PocitadloPrehledu::nactiPocet(const QString& sql)
{
    m_dataSet.close();
    m_dataSet.setCommandText(sql);
    ZavreniNaKonci zavreni(m_dataSet);
    m_dataSet.open();
    // Celkem is the alias that each of the counting queries gives its result; the names must stay
    // the same.
    return int(m_dataSet.intByName(QStringLiteral("Celkem")));
}

QString PocitadloPrehledu::NactiDatumExportu()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'DatumExportuDB'"));
}

QString PocitadloPrehledu::NactiFirmu()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'Firma'"));
}

QString PocitadloPrehledu::NactiZhotovitele()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'Nazev'"));
}

QString PocitadloPrehledu::sqlSpotrebicu()
{
    return QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni");
}

QString PocitadloPrehledu::sqlSTerminemPred(const QDate& datum)
{
    // Only the condition is used here; the title made along with it is dropped.
    return QStringLiteral("SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE ") +
           VyberSTerminomPred(datum).podmienka;
}

QString PocitadloPrehledu::sqlNevyhovujicich()
{
    return QStringLiteral("SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE ") +
           VyberNevyhovujucich().podmienka;
}

int PocitadloPrehledu::PocetSpotrebicu()
{
    return nactiPocet(sqlSpotrebicu());
}

int PocitadloPrehledu::PocetSTerminemPred(const QDate& datum)
{
    return nactiPocet(sqlSTerminemPred(datum));
}

int PocitadloPrehledu::PocetNevyhovujicich()
{
    return nactiPocet(sqlNevyhovujicich());
}

std::optional<std::array<int, 4>> PocitadloPrehledu::poctyNaraz(const QDate& dnes)
{
    // Without a connection the caller falls back to the single counters, as it does after a
    // failure.
    Database* databaze = m_dataSet.connection();
    if (!databaze)
        return std::nullopt;
    m_dataSet.close();
    try {
        // The order of the queries fixes the meaning of the array: Spocitaj picks the figures by
        // index 0 to 3.
        const auto vysledky =
            databaze->executeCounts({sqlSpotrebicu(), sqlSTerminemPred(dnes),
                                     sqlSTerminemPred(dnes.addMonths(1)), sqlNevyhovujicich()});
        std::array<int, 4> pocty{};
        for (std::size_t i = 0; i < pocty.size(); ++i) {
            ResultSet& vysledok = *vysledky[i];
            // One result of an unexpected shape, or a value that is not a qint64, discards all
            // four counts, so no mixture of good and doubtful figures gets out.
            if (vysledok.rowCount() != 1 || vysledok.fieldCount() != 1)
                return std::nullopt;
            const Value hodnota = vysledok.value(0, 0);
            const qint64* pocet = std::get_if<qint64>(&hodnota);
            if (!pocet)
                return std::nullopt;
            pocty[i] = int(*pocet);
        }
        return pocty;
    } catch (const DataError&) {
        // The error is not lost: if it is lasting, the single counters meet it again and Spocitaj
        // records it there.
        return std::nullopt;
    }
}

// Each count's query counts exactly the records that its selection's condition keeps: Count(x)
// leaves out the records where x is NULL, and so does the condition.
VyberSpotrebicov PocitadloPrehledu::VyberVsetkych()
{
    return {QStringLiteral("Všetky spotrebiče"), QStringLiteral("Id IS NOT NULL")};
}

VyberSpotrebicov PocitadloPrehledu::VyberSTerminomPred(const QDate& datum, const QString& nazov)
{
    // The comparison is strict: with 15.3.2024 an appliance due on 14.3. is included and one due
    // on 15.3. is not.
    return {nazov + QStringLiteral(" (termín pred %1)").arg(datum.toString(QStringLiteral("d.M.yyyy"))),
            QStringLiteral("TerminPristiRev < ") + DatumSQL(datum)};
}

VyberSpotrebicov PocitadloPrehledu::VyberNevyhovujucich()
{
    return {QStringLiteral("Nevyhovujúce"), QStringLiteral("CelkoveHodnoceni = False")};
}

VyberSpotrebicov PocitadloPrehledu::Vyber(Pocet pocet, const QDate& dnes)
{
    switch (pocet) {
    case Pocet::Celkem:
        return VyberVsetkych();
    case Pocet::PoTermine:
        return VyberSTerminomPred(dnes, QStringLiteral("S prepadnutou revíziou"));
    case Pocet::DoMesiaca:
        // Has no lower bound, so the overdue appliances are included too. addMonths stops at the
        // end of a shorter month: 31.1.2024 gives 29.2.2024.
        return VyberSTerminomPred(dnes.addMonths(1), QStringLiteral("S končiacou platnosťou do 1 mesiaca"));
    case Pocet::Nevyhovujuce:
        // Leaves the switch for the return below, which a value outside the enumeration would
        // reach as well.
        break;
    }
    return VyberNevyhovujucich();
}

QString PocitadloPrehledu::PoznamkaKPoskodeniu()
{
    return QStringLiteral("Údaje v prehľade zahŕňajú len záznamy, ktoré sa podarilo prečítať, a nemusia byť "
                          "úplné.");
}

QString PocitadloPrehledu::Poskodenie()
{
    Database* databaze = m_dataSet.connection();
    if (!databaze)
        return {};
    QStringList zpravy;
    for (const QString& tabulka : {QStringLiteral("TerminyMereni"), QStringLiteral("IniTable")}) {
        // The try stands inside the loop, so a table that throws is passed over and the other one
        // is still checked.
        try {
            const QString zprava = databaze->checkTable(tabulka).message();
            if (!zprava.isEmpty())
                zpravy << zprava;
        } catch (const DataError&) {
        }
    }
    if (zpravy.isEmpty())
        return {};
    zpravy << PoznamkaKPoskodeniu();
    return zpravy.join(QStringLiteral("\n\n"));
}

UdajePrehledu PocitadloPrehledu::Spocitaj(const QDate& dnes)
{
    UdajePrehledu udaje;
    // Holds the first damage message apart from udaje.chyba until the end, because a text in chyba
    // would stop all further reading.
    QString poskodenie;
    // Nothing more is read once an error other than damage ended the reading.
    auto precitaj = [&](auto& udaj, auto&& citanie) {
        if (!udaje.chyba.isEmpty())
            return;
        try {
            // The assignment happens only once the reader has returned, so a throw leaves the
            // figure unset rather than zero.
            udaj = citanie();
        } catch (const DataError& error) {
            if (!error.isDamage()) {
                udaje.chyba = error.message();
                return;
            }
            // One table's damage must not hide what the rest of the file still holds.
            udaje.neuplne = true;
            if (poskodenie.isEmpty())
                poskodenie = error.message();
        }
    };
    precitaj(udaje.majitel, [&] { return NactiFirmu(); });
    // Set also when damage cost the owner's name, since only another kind of error fills chyba by
    // now.
    if (udaje.chyba.isEmpty())
        udaje.dnes = dnes;
    precitaj(udaje.datumExportu, [&] { return NactiDatumExportu(); });
    // The four counts read the table once together. Should that fail, each is read on its own as
    // before, so that damage costs only the figure it hits and an error ends the reading where
    // it happened.
    std::optional<std::array<int, 4>> pocty;
    if (udaje.chyba.isEmpty())
        pocty = poctyNaraz(dnes);
    // With pocty filled these four calls just copy numbers; otherwise each runs its own query. If
    // damage hits the second, poTermine stays unset and the third is still tried.
    precitaj(udaje.celkem, [&] { return pocty ? (*pocty)[0] : PocetSpotrebicu(); });
    precitaj(udaje.poTermine, [&] { return pocty ? (*pocty)[1] : PocetSTerminemPred(dnes); });
    precitaj(udaje.doMesiaca, [&] { return pocty ? (*pocty)[2] : PocetSTerminemPred(dnes.addMonths(1)); });
    precitaj(udaje.nevyhovujuce, [&] { return pocty ? (*pocty)[3] : PocetNevyhovujicich(); });
    // Says only that no error ended the reading; single counts may still be unset through damage.
    udaje.poPoctoch = udaje.chyba.isEmpty();
    precitaj(udaje.zhotovitel, [&] { return NactiZhotovitele(); });
    // An error that ended the reading takes precedence over damage met earlier; without either,
    // chyba stays empty.
    if (udaje.chyba.isEmpty())
        udaje.chyba = poskodenie;
    return udaje;
}
