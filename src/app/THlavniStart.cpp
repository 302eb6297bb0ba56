// Start-up and the overview: the connection, the check for the two tables, and the overview's
// figures shown as PocitadloPrehledu reads them through the scratch data set.

#include "THlavni.h"

#include "Clock.h"
#include "DataError.h"
#include "Dialogy.h"
#include "HledaniDatabaze.h"
#include "PocitadloPrehledu.h"
#include "PrehledVPozadi.h"
#include "ZavreniNaKonci.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

namespace {

/// A damaged file can lose rows without any read failing, and the overview would count only what
/// was left as if it were all: the user is told first.
void upozorniNaPoskozeni(PocitadloPrehledu prehled)
{
    const QString poskozeni = prehled.Poskodenie();
    if (!poskozeni.isEmpty())
        ZobrazVarovani(QStringLiteral("Upozornenie"), poskozeni);
}

/// While the overview's figures are read, its counts show nothing and no warning mark: the
/// design's "0" beside a mark would claim what the file may not hold. Afterwards the labels are
/// as they were, and the figures fill them in (or leave them) as ever.
class PoctyPocasCitania
{
public:
    PoctyPocasCitania(std::initializer_list<QLabel*> pocty, std::initializer_list<QLabel*> znacky)
    {
        for (QLabel* pocet : pocty) {
            m_texty.emplace_back(pocet, pocet->text());
            pocet->clear();
        }
        for (QLabel* znacka : znacky) {
            m_znacky.emplace_back(znacka, !znacka->isHidden());
            znacka->hide();
        }
    }
    ~PoctyPocasCitania()
    {
        for (const auto& [pocet, text] : m_texty)
            pocet->setText(text);
        for (const auto& [znacka, videna] : m_znacky)
            znacka->setVisible(videna);
    }
    PoctyPocasCitania(const PoctyPocasCitania&) = delete;
    PoctyPocasCitania& operator=(const PoctyPocasCitania&) = delete;

private:
    std::vector<std::pair<QLabel*, QString>> m_texty;
    std::vector<std::pair<QLabel*, bool>> m_znacky;
};

QString zpravaONenalezeneDatabazi(const HledaniDatabaze::Vysledek& databaze)
{
    const QString zaver =
        QStringLiteral(" Databázi získáte exportem z programu Omnira.\r\nAplikace bude ukončena.");
    if (databaze.stav == HledaniDatabaze::Vysledek::Stav::Nejednoznacna) {
        QStringList nazvy;
        for (const QString& nazev : databaze.kandidati)
            nazvy << QLatin1Char('"') + nazev + QLatin1Char('"');
        return QStringLiteral("Nebyl nalezen jednoznačný soubor databáze: ve složce \"") +
               QFileInfo(databaze.cesta).path() + QStringLiteral("\" jsou soubory ") +
               nazvy.join(QStringLiteral(", ")) +
               QStringLiteral(", které se liší jen velikostí písmen. Ponechte jen "
                              "jeden z nich.") +
               zaver;
    }
    return QStringLiteral("Nebyl nalezen soubor databáze \"") + databaze.cesta + QStringLiteral("\".") +
           zaver;
}

} // namespace

void THlavni::FormCreate()
{
    nastavBarvy();

    // Installed for all users: what the launcher of earlier packages put into the user's folder
    // (a copy of the program that ran on after the package was gone) is removed.
    if (!QFileInfo(CestaAplikace).isWritable())
        HledaniDatabaze::UklidStarehoSpoustece(HledaniDatabaze::UzivatelskaSlozka());
    const HledaniDatabaze::Vysledek databaze = NajdiDatabazi();
    if (databaze.stav != HledaniDatabaze::Vysledek::Stav::Nalezena) {
        // The user's folder of an installed program is made, so that the message names a folder
        // that is there to put the export into.
        if (m_zadanaDatabaze.isEmpty())
            QDir().mkpath(QFileInfo(databaze.cesta).path());
        ZobrazVarovani(QString(), zpravaONenalezeneDatabazi(databaze));
        pozadujUkonceni();
        return;
    }
    const QString cestaDatabaze = databaze.cesta;

    try {
        ADOConnection1.open(cestaDatabaze);
        QCoreApplication::processEvents();
    } catch (...) {
        ZobrazVarovani(QString(), QStringLiteral("Selhalo připojení k databázi. Aplikace bude ukončena."));
        pozadujUkonceni();
        return;
    }

    m_cestaDatabaze = cestaDatabaze;
    nastavTitulek();
    emit databazeOtevrena(cestaDatabaze);
    if (KontrolaStruktury()) {
        emit pripravenaNaZobrazenie();
        nactiPrehled();
    } else {
        ZobrazVarovani(QStringLiteral("Upozornenie"),
                       QStringLiteral("Struktura databáze je poškozena. Pravděpodobně schází některá tabulka "
                                      "databáze. Aplikace bude ukončena. Kontaktujte autora programu."));
        pozadujUkonceni();
    }
}

bool THlavni::OtevriJinouDatabazi(const QString& path)
{
    const HledaniDatabaze::Vysledek databaze = HledaniDatabaze::Zadana(path);
    const QString zustava = QStringLiteral(" Zůstává otevřena dosavadní databáze.");
    if (databaze.stav != HledaniDatabaze::Vysledek::Stav::Nalezena) {
        ZobrazVarovani(QString(), QStringLiteral("Nebyl nalezen soubor databáze \"") + databaze.cesta +
                                      QStringLiteral("\".") + zustava);
        return false;
    }
    // Tried on a connection of its own first: the open database stays until the new one has
    // passed the start-up's checks.
    {
        Database zkouska;
        try {
            zkouska.open(databaze.cesta);
        } catch (...) {
            ZobrazVarovani(QString(), QStringLiteral("Selhalo připojení k databázi \"") + databaze.cesta +
                                          QStringLiteral("\".") + zustava);
            return false;
        }
        bool tabulky = false;
        try {
            tabulky = MaObeTabulky(zkouska.tableNames());
        } catch (const DataError&) {
        }
        if (!tabulky) {
            ZobrazVarovani(
                QStringLiteral("Upozornenie"),
                QStringLiteral("Struktura databáze \"") + databaze.cesta +
                    QStringLiteral("\" je poškozena. Pravděpodobně schází některá tabulka databáze.") +
                    zustava);
            return false;
        }
    }

    ADODataSet_Funkce->close();
    ADOConnection1.open(databaze.cesta);
    m_cestaDatabaze = databaze.cesta;
    nastavTitulek();
    emit databazeOtevrena(m_cestaDatabaze);
    // Back to the design texts, so that an overview query that fails leaves no figure of the
    // previous file beside those of this one.
    for (QLabel* hodnota : {La_Majitel, La_Datum, La_PosledniAktualizace, La_RevizeVyhotovil})
        zobrazHodnotu(hodnota, QString());
    for (QLabel* pocet : {La_Spotreb_Celkem, La_SpotrebPropad, La_SpotrebPropadMes, La_Nevyhovujici})
        zobrazHodnotu(pocet, QStringLiteral("0"));
    for (QLabel* vystraha : {Im_Vystraha1, Im_Vystraha2, Im_Vystraha3})
        vystraha->show();
    nactiPrehled();
    return true;
}

void THlavni::pozadujUkonceni()
{
    m_ukonceniPozadovane = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool THlavni::KontrolaStruktury()
{
    return MaObeTabulky(ADOConnection1.tableNames());
}

bool THlavni::MaObeTabulky(const QStringList& nazvy)
{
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
    zobrazPrehled(prehled().Spocitaj(m_dnesPrehladu));
}

void THlavni::nactiPrehled()
{
    m_dnesPrehladu = Clock::currentDate();
    const QDate dnes = m_dnesPrehladu;
    std::optional<PrehledVPozadi::Vysledok> vysledok;
    {
        const PoctyPocasCitania pocasCitania(
            {La_Spotreb_Celkem, La_SpotrebPropad, La_SpotrebPropadMes, La_Nevyhovujici},
            {Im_Vystraha1, Im_Vystraha2, Im_Vystraha3});
        vysledok = PrehledVPozadi::Nacitaj(m_cestaDatabaze, dnes);
    }
    if (vysledok) {
        // The counts need not be made again: the window's connection, and the connections its
        // reports and browser open aside, take them over while the file is as it was.
        if (vysledok->spocitane)
            ADOConnection1.takeTableCounts(*vysledok->spocitane);
        if (!vysledok->poskodenie.isEmpty())
            ZobrazVarovani(QStringLiteral("Upozornenie"), vysledok->poskodenie);
        zobrazPrehled(vysledok->udaje);
        return;
    }
    upozorniNaPoskozeni(prehled());
    zobrazPrehled(prehled().Spocitaj(dnes));
}

void THlavni::zobrazPrehled(const UdajePrehledu& udaje)
{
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
