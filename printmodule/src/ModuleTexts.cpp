/*
 * Holds the wording shown to the user as two constant tables, one per language, and hands out
 * references to them. Nothing is built or copied here: callers turn a member into a QString
 * through qs(), which expects UTF-8, and fill its numbered placeholders with arg(). The tables
 * live in the module's own memory, so a reference stays good while the module is loaded and no
 * longer.
 */
#include "ModuleTexts.h"

namespace {

// The initializers must follow the order in which ModuleTexts declares its members; one left out
// is no error in C++ and just takes its default. Placeholder numbers bind to values, not to word
// order: templateBadAttribute filled with width, column and abc names attribute width of element
// <column> and the value "abc". The angle brackets appear as written because the message box is
// set to plain text. Lower-case texts such as templateEmpty are worded to follow the colon of
// templateUnreadable and bring the closing full stop with them.
constexpr ModuleTexts Slovak = {
    .messageCaption = "Tlačový modul",

    .templateUnreadable = "Predlohu zostavy \"%1\" nie je možné načítať: %2",
    .templateMissing = "súbor neexistuje.",
    .templateCannotOpen = "súbor sa nedá čítať.",
    .templateEmpty = "súbor je prázdny.",
    .templateXmlError = "chybný zápis na riadku %1, stĺpci %2.",
    .templateXmlIncomplete = "súbor končí predčasne (riadok %1).",
    .templateNotReport = "súbor nie je predlohou zostavy.",
    .templateNoColumns = "predloha neobsahuje žiadny stĺpec.",
    .templateUnknownElement = "neznámy prvok <%1>.",
    .templateBadAttribute = "neplatná hodnota atribútu %1 prvku <%2>: \"%3\".",
    .templateMissingAttribute = "chýba atribút %1 prvku <%2>.",
    .templateUnknownField = "údaje neobsahujú stĺpec \"%1\", ktorý predloha používa.",
    .dataReadError = "Pri čítaní údajov nastala chyba: %1",
    .noDataSet = "Zostave neboli odovzdané žiadne údaje.",

    .exportDate = "Dátum exportu databázy:",
    .owner = "Majiteľ spotrebičov:",
    .maker = "Revíziu vykonal:",
    .pageOf = "Strana %1 z %2",
    .printedOn = "Vytlačené: %1",
    .recordCount = "Počet záznamov: %1",
    .continued = "(pokračovanie)",

    .previewTitle = "Náhľad zostavy - %1",
    .print = "Tlačiť...",
    .savePdf = "Uložiť PDF...",
    .close = "Zavrieť",
    .firstPage = "Prvá strana",
    .previousPage = "Predchádzajúca strana",
    .nextPage = "Nasledujúca strana",
    .lastPage = "Posledná strana",
    .zoomIn = "Zväčšiť",
    .zoomOut = "Zmenšiť",
    .fitWidth = "Na šírku",
    .wholePage = "Celá strana",
    .pdfFilter = "Dokument PDF (*.pdf)",
    .pdfSaveFailed = "Súbor \"%1\" sa nepodarilo uložiť: %2",
    .printFailed = "Tlač sa nepodarila.",
    .rendering = "Pripravuje sa strana %1 z %2...",
    .countingPages = "Počítajú sa strany zostavy...",
    .cancel = "Zrušiť",

    .searchTitle = "Hľadať",
    .searchText = "Hľadaný text:",
    .searchColumn = "Stĺpec:",
    .allColumns = "(všetky stĺpce)",
    .matchCase = "Rozlišovať veľké a malé písmená",
    .matchDiacritics = "Rozlišovať diakritiku",
    .searchFromStart = "Hľadať od začiatku",
    .searchNext = "Hľadať ďalej",
    .searching = "Hľadá sa...",
    .found = "Nájdený záznam č. %1.",
    .notFound = "Hľadaný text \"%1\" sa nenašiel.",
};

// Each placeholder number must mean the same value as in the Slovak table, since callers pass the
// same arguments for either language: 3 and 14 put into templateXmlError give "chybný zápis na
// řádku 3, sloupci 14." In pdfFilter only the words before the parentheses can be translated; Qt's
// file dialogs read the pattern inside them.
constexpr ModuleTexts Czech = {
    .messageCaption = "Tiskový modul",

    .templateUnreadable = "Předlohu sestavy \"%1\" nelze načíst: %2",
    .templateMissing = "soubor neexistuje.",
    .templateCannotOpen = "soubor nelze číst.",
    .templateEmpty = "soubor je prázdný.",
    .templateXmlError = "chybný zápis na řádku %1, sloupci %2.",
    .templateXmlIncomplete = "soubor končí předčasně (řádek %1).",
    .templateNotReport = "soubor není předlohou sestavy.",
    .templateNoColumns = "předloha neobsahuje žádný sloupec.",
    .templateUnknownElement = "neznámý prvek <%1>.",
    .templateBadAttribute = "neplatná hodnota atributu %1 prvku <%2>: \"%3\".",
    .templateMissingAttribute = "chybí atribut %1 prvku <%2>.",
    .templateUnknownField = "data neobsahují sloupec \"%1\", který předloha používá.",
    .dataReadError = "Při čtení dat nastala chyba: %1",
    .noDataSet = "Sestavě nebyla předána žádná data.",

    .exportDate = "Datum exportu databáze:",
    .owner = "Majitel spotřebičů:",
    .maker = "Revizi provedl:",
    .pageOf = "Strana %1 z %2",
    .printedOn = "Vytištěno: %1",
    .recordCount = "Počet záznamů: %1",
    .continued = "(pokračování)",

    .previewTitle = "Náhled sestavy - %1",
    .print = "Tisk...",
    .savePdf = "Uložit PDF...",
    .close = "Zavřít",
    .firstPage = "První strana",
    .previousPage = "Předchozí strana",
    .nextPage = "Další strana",
    .lastPage = "Poslední strana",
    .zoomIn = "Zvětšit",
    .zoomOut = "Zmenšit",
    .fitWidth = "Na šířku",
    .wholePage = "Celá strana",
    .pdfFilter = "Dokument PDF (*.pdf)",
    .pdfSaveFailed = "Soubor \"%1\" se nepodařilo uložit: %2",
    .printFailed = "Tisk se nezdařil.",
    .rendering = "Připravuje se strana %1 z %2...",
    .countingPages = "Počítají se strany sestavy...",
    .cancel = "Zrušit",

    .searchTitle = "Hledat",
    .searchText = "Hledaný text:",
    .searchColumn = "Sloupec:",
    .allColumns = "(všechny sloupce)",
    .matchCase = "Rozlišovat velká a malá písmena",
    .matchDiacritics = "Rozlišovat diakritiku",
    .searchFromStart = "Hledat od začátku",
    .searchNext = "Hledat další",
    .searching = "Hledá se...",
    .found = "Nalezen záznam č. %1.",
    .notFound = "Hledaný text \"%1\" nebyl nalezen.",
};

} // namespace

// The default language: Exports.cpp calls this unless TP07_CZECH is defined when it is compiled.
const ModuleTexts& slovakTexts()
{
    return Slovak;
}

// Exports.cpp calls this where TP07_CZECH is defined, so the language is fixed at build time.
const ModuleTexts& czechTexts()
{
    return Czech;
}
