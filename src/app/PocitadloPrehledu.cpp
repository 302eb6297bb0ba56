#include "PocitadloPrehledu.h"

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "Dialogy.h"
#include "ZavreniNaKonci.h"

#include <QStringList>

QString PocitadloPrehledu::nactiHodnotu(const QString& sql)
{
    m_dataSet.close();
    m_dataSet.setCommandText(sql);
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

int PocitadloPrehledu::PocetSpotrebicu()
{
    return nactiPocet(QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni"));
}

int PocitadloPrehledu::PocetSTerminemPred(const QDate& datum)
{
    return nactiPocet(QStringLiteral("SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE ") +
                      VyberSTerminomPred(datum).podmienka);
}

int PocitadloPrehledu::PocetNevyhovujicich()
{
    return nactiPocet(QStringLiteral("SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE ") +
                      VyberNevyhovujucich().podmienka);
}

// Each count's query counts exactly the records that its selection's condition keeps: Count(x)
// leaves out the records where x is NULL, and so does the condition.
VyberSpotrebicov PocitadloPrehledu::VyberVsetkych()
{
    return {QStringLiteral("Všetky spotrebiče"), QStringLiteral("Id IS NOT NULL")};
}

VyberSpotrebicov PocitadloPrehledu::VyberSTerminomPred(const QDate& datum, const QString& nazov)
{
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
        return VyberSTerminomPred(dnes.addMonths(1), QStringLiteral("S končiacou platnosťou do 1 mesiaca"));
    case Pocet::Nevyhovujuce:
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
    QString poskodenie;
    // Nothing more is read once an error other than damage ended the reading.
    auto precitaj = [&](auto& udaj, auto&& citanie) {
        if (!udaje.chyba.isEmpty())
            return;
        try {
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
    if (udaje.chyba.isEmpty())
        udaje.dnes = dnes;
    precitaj(udaje.datumExportu, [&] { return NactiDatumExportu(); });
    precitaj(udaje.celkem, [&] { return PocetSpotrebicu(); });
    precitaj(udaje.poTermine, [&] { return PocetSTerminemPred(dnes); });
    precitaj(udaje.doMesiaca, [&] { return PocetSTerminemPred(dnes.addMonths(1)); });
    precitaj(udaje.nevyhovujuce, [&] { return PocetNevyhovujicich(); });
    udaje.poPoctoch = udaje.chyba.isEmpty();
    precitaj(udaje.zhotovitel, [&] { return NactiZhotovitele(); });
    if (udaje.chyba.isEmpty())
        udaje.chyba = poskodenie;
    return udaje;
}
