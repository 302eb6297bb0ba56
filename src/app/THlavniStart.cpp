// Start-up and the overview: the connection, the check for the two tables and the readers and
// counters that fill the overview through the scratch data set.

#include "THlavni.h"

#include "Clock.h"
#include "DataError.h"
#include "Dialogy.h"
#include "HledaniDatabaze.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

/// Closes the scratch data set when a read ends, also when it ends by an error.
class ZavreniNaKonci
{
public:
    explicit ZavreniNaKonci(DataSet& dataSet) : m_dataSet(dataSet) {}
    ~ZavreniNaKonci() { m_dataSet.close(); }
    ZavreniNaKonci(const ZavreniNaKonci&) = delete;
    ZavreniNaKonci& operator=(const ZavreniNaKonci&) = delete;

private:
    DataSet& m_dataSet;
};

/// A damaged file can lose rows without any read failing, and the overview would count only
/// what was left as if it were all: the user is told first. A table that cannot be read at all
/// is left to the overview, whose failing query reports why.
void upozorniNaPoskozeni(Database& databaze)
{
    QStringList zpravy;
    for (const QString& tabulka : {QStringLiteral("TerminyMereni"), QStringLiteral("IniTable")}) {
        try {
            const QString zprava = databaze.checkTable(tabulka).message();
            if (!zprava.isEmpty())
                zpravy << zprava;
        } catch (const DataError&) {
        }
    }
    if (!zpravy.isEmpty())
        ZobrazVarovani(QStringLiteral("Upozornenie"), zpravy.join(QStringLiteral("\n\n")));
}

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
        upozorniNaPoskozeni(ADOConnection1);
        ObnovPrehled();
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
    upozorniNaPoskozeni(ADOConnection1);
    ObnovPrehled();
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
    const QDate dnes = Clock::currentDate();
    zobrazHodnotu(La_Majitel, NactiFirmu());
    zobrazHodnotu(La_Datum, dnes.toString(QStringLiteral("d.M.yyyy")));
    zobrazHodnotu(La_PosledniAktualizace, NactiDatumExportu());
    zobrazHodnotu(La_Spotreb_Celkem, QString::number(PocetSpotrebicu()));
    zobrazHodnotu(La_SpotrebPropad, QString::number(PocetSTerminemPred(dnes)));
    zobrazHodnotu(La_SpotrebPropadMes, QString::number(PocetSTerminemPred(dnes.addMonths(1))));
    zobrazHodnotu(La_Nevyhovujici, QString::number(PocetNevyhovujicich()));
    Im_Vystraha1->setVisible(La_SpotrebPropad->text() != QLatin1String("0"));
    Im_Vystraha2->setVisible(La_SpotrebPropadMes->text() != QLatin1String("0"));
    Im_Vystraha3->setVisible(La_Nevyhovujici->text() != QLatin1String("0"));
    zobrazHodnotu(La_RevizeVyhotovil, NactiZhotovitele());
}

QString THlavni::nactiHodnotu(const QString& sql)
{
    ADODataSet_Funkce->close();
    ADODataSet_Funkce->setCommandText(sql);
    ZavreniNaKonci zavreni(*ADODataSet_Funkce);
    ADODataSet_Funkce->open();
    return ADODataSet_Funkce->textByName(QStringLiteral("Hodnota"));
}

int THlavni::nactiPocet(const QString& sql)
{
    ADODataSet_Funkce->close();
    ADODataSet_Funkce->setCommandText(sql);
    ZavreniNaKonci zavreni(*ADODataSet_Funkce);
    ADODataSet_Funkce->open();
    return int(ADODataSet_Funkce->intByName(QStringLiteral("Celkem")));
}

QString THlavni::NactiDatumExportu()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'DatumExportuDB'"));
}

QString THlavni::NactiFirmu()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'Firma'"));
}

QString THlavni::NactiZhotovitele()
{
    return nactiHodnotu(QStringLiteral("SELECT * FROM IniTable WHERE Klic = 'Nazev'"));
}

int THlavni::PocetSpotrebicu()
{
    return nactiPocet(QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni"));
}

int THlavni::PocetSTerminemPred(const QDate& datum)
{
    return nactiPocet(QStringLiteral("SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE "
                                     "TerminPristiRev < ") +
                      DatumSQL(datum));
}

int THlavni::PocetNevyhovujicich()
{
    return nactiPocet(QStringLiteral("SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE "
                                     "CelkoveHodnoceni = False"));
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
