#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class DataSet;

/// One of the six overview reports of the main window's "Prehľady" menu.
struct PrehledovaSestava
{
    enum class Limit { Zadny, JedenMesic, VyberUzivatele };

    int cislo;           ///< from the action's name, Akce_Sestava01 … Akce_Sestava06
    const char* titulek; ///< the action's caption, also the report's title
    const char* dotaz;   ///< the query; a date-limited one ends in "< " and takes the limit
    Limit limit;
    const char* predloha; ///< template file in the folder Ses_SK
    bool rozsirena;       ///< extended call with variant 2, else the standard call
};

/// The six reports, by number.
const std::array<PrehledovaSestava, 6>& PrehledoveSestavy();

/// The report number in an action's name: the name without its first 12 characters
/// ("Akce_Sestava"), read as a decimal number. 0 when that is not a number of a report.
int CisloSestavy(const QString& nazevAkce);

/// The header values handed to the print module: "DatumExportuDatabaze|date|MajitelSpotrebicu|
/// owner|ReviziProvedl|maker", with no escaping of a "|" inside a value.
QString ParametrySestavy(const QString& datumExportu, const QString& majitel, const QString& zhotovitel);

/// The query of a report with its date limit ("#yyyy-mm-dd#") appended where it takes one.
QString DotazSestavy(const PrehledovaSestava& sestava, const QDate& limit);

/// What the report actions' handler takes from the main window.
struct PozadavekPrehledu
{
    QString nazevAkce;           ///< the action's objectName
    QString titulekAkce;         ///< the action's caption
    QString posledniAktualizace; ///< text of La_PosledniAktualizace
    QString majitel;             ///< text of La_Majitel
    QString revizeVyhotovil;     ///< text of La_RevizeVyhotovil
    QDate dnes;
};

/// The date picker (VyberDatum's signature).
using VyberDatumFunkce = std::function<bool(QDate& date, const QString& caption)>;

/// The whole of Akce_Sestava01Execute: works out the report from the action, asks for the date
/// where the report needs one (a cancelled picker ends it silently, with the data set untouched),
/// fills the scratch data set with the report's query, hands it to the print module and closes it
/// again, also when the print module's call raises. A failing query raises DataError; an action
/// that names no report raises std::invalid_argument.
void SpustPrehled(const QString& cestaAplikace, DataSet& funkce, const PozadavekPrehledu& pozadavek,
                  const VyberDatumFunkce& vyberDatum);
