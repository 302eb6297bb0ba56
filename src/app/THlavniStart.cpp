// Start-up and the overview: the connection, the check for the two tables, and the overview's
// figures shown as PocitadloPrehledu reads them through the scratch data set.

#include "THlavni.h"

#include "Clock.h"
#include "DataError.h"
#include "Dialogy.h"
#include "PocitadloPrehledu.h"
#include "ZavreniNaKonci.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>

void THlavni::FormCreate()
{
    nastavBarvy();

    const QString cestaDatabaze = CestaAplikace + QStringLiteral("Kontrolnik") + QStringLiteral(".mdb");
    if (!QFileInfo(cestaDatabaze).isFile()) {
        ZobrazVarovani(QString(), QStringLiteral("Nebyl nalezen soubor databáze \"") + cestaDatabaze +
                                      QStringLiteral("\". Databázi získáte exportem z programu Omnira.\r\n"
                                                     "Aplikace bude ukončena."));
        pozadujUkonceni();
        return;
    }

    try {
        ADOConnection1.open(cestaDatabaze);
        QCoreApplication::processEvents();
    } catch (...) {
        ZobrazVarovani(QString(), QStringLiteral("Selhalo připojení k databázi. Aplikace bude ukončena."));
        pozadujUkonceni();
        return;
    }

    if (KontrolaStruktury()) {
        // A damaged file can lose rows without any read failing, and the overview would count
        // only what was left as if it were all: the user is told first.
        const QString poskozeni = prehled().Poskodenie();
        if (!poskozeni.isEmpty())
            ZobrazVarovani(QStringLiteral("Upozornenie"), poskozeni);
        ObnovPrehled();
    } else {
        ZobrazVarovani(QStringLiteral("Upozornenie"),
                       QStringLiteral("Struktura databáze je poškozena. Pravděpodobně schází některá tabulka "
                                      "databáze. Aplikace bude ukončena. Kontaktujte autora programu."));
        pozadujUkonceni();
    }
}

void THlavni::pozadujUkonceni()
{
    m_ukonceniPozadovane = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool THlavni::KontrolaStruktury()
{
    const QStringList nazvy = ADOConnection1.tableNames();
    const QLocale locale;
    auto obsahuje = [&](const QString& hledany) {
        const QString klic = locale.toLower(hledany);
        for (const QString& nazev : nazvy)
            if (locale.toLower(nazev) == klic)
                return true;
        return false;
    };
    return obsahuje(QStringLiteral("TerminyMereni")) && obsahuje(QStringLiteral("IniTable"));
}

void THlavni::ObnovPrehled()
{
    m_dnesPrehladu = Clock::currentDate();
    const UdajePrehledu udaje = prehled().Spocitaj(m_dnesPrehladu);
    auto zobraz = [this](QLabel* label, const auto& udaj) {
        if (!udaj)
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(*udaj)>, int>)
            zobrazHodnotu(label, QString::number(*udaj));
        else
            zobrazHodnotu(label, *udaj);
    };
    zobraz(La_Majitel, udaje.majitel);
    if (udaje.dnes)
        zobrazHodnotu(La_Datum, udaje.dnes->toString(QStringLiteral("d.M.yyyy")));
    zobraz(La_PosledniAktualizace, udaje.datumExportu);
    zobraz(La_Spotreb_Celkem, udaje.celkem);
    zobraz(La_SpotrebPropad, udaje.poTermine);
    zobraz(La_SpotrebPropadMes, udaje.doMesiaca);
    zobraz(La_Nevyhovujici, udaje.nevyhovujuce);
    if (udaje.poPoctoch) {
        // A count that damage kept from being read leaves its mark as designed.
        const std::pair<QLabel*, const std::optional<int>*> znacky[] = {{Im_Vystraha1, &udaje.poTermine},
                                                                        {Im_Vystraha2, &udaje.doMesiaca},
                                                                        {Im_Vystraha3, &udaje.nevyhovujuce}};
        for (const auto& [znacka, pocet] : znacky) {
            if (*pocet)
                znacka->setVisible(**pocet != 0);
        }
    }
    zobraz(La_RevizeVyhotovil, udaje.zhotovitel);
    if (!udaje.chyba.isEmpty())
        throw DataError(udaje.chyba);
}

PocitadloPrehledu THlavni::prehled()
{
    return PocitadloPrehledu(*ADODataSet_Funkce);
}

QString THlavni::NactiDatumExportu()
{
    return prehled().NactiDatumExportu();
}

QString THlavni::NactiFirmu()
{
    return prehled().NactiFirmu();
}

QString THlavni::NactiZhotovitele()
{
    return prehled().NactiZhotovitele();
}

int THlavni::PocetSpotrebicu()
{
    return prehled().PocetSpotrebicu();
}

int THlavni::PocetSTerminemPred(const QDate& datum)
{
    return prehled().PocetSTerminemPred(datum);
}

int THlavni::PocetNevyhovujicich()
{
    return prehled().PocetNevyhovujicich();
}

QString THlavni::UdajeOZhotoviteli(const QString& text)
{
    static const struct
    {
        const char16_t* klic;
        const char16_t* popisek;
    } polozky[] = {
        {u"Nazev", u"Názov:"},
        {u"Ulice", u"Ulice:"},
        {u"Mesto", u"Mesto:"},
        {u"PSC", u"PSČ:"},
        {u"Stat", u"Štát:"},
        {u"IC", u"IČO:"},
        {u"DIC", u"DIČ:"},
        {u"Tel", u"Telefon:"},
        {u"Fax", u"Fax:"},
        {u"Email", u"Email:"},
        {u"WWW", u"Web:"},
        {u"Osoba", u"Osoba:"},
        {u"Rezerva1", u"Osvedčenie:"},
    };

    QString vysledek = text;
    ADODataSet_Funkce->close();
    ADODataSet_Funkce->setCommandText(QStringLiteral("SELECT * FROM IniTable"));
    ZavreniNaKonci zavreni(*ADODataSet_Funkce);
    ADODataSet_Funkce->open();
    ADODataSet_Funkce->first();
    while (!ADODataSet_Funkce->eof()) {
        const QString klic = ADODataSet_Funkce->textByName(QStringLiteral("Klic"));
        for (const auto& polozka : polozky) {
            if (klic == QStringView(polozka.klic)) {
                vysledek += ZarovnejText(QString::fromUtf16(polozka.popisek), 15, 0) +
                            ADODataSet_Funkce->textByName(QStringLiteral("Hodnota")) + QStringLiteral("\r\n");
            }
        }
        ADODataSet_Funkce->next();
        // Repaint while walking, but keep the user's commands (which would use this same data
        // set) waiting until the walk is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return vysledek;
}
