/*
 * Puts Qt's own texts and formats into Slovak for as long as one object lives. The constructor
 * replaces the system locale, sets the default locale and installs up to two translators; the
 * destructor takes the translators out again. Qt asks the translator installed last first, so a
 * text goes to the qtbase catalog and reaches the built-in table only when the catalog has no
 * answer. The result of loading the catalog is kept in a flag, which tells the destructor what
 * there is to remove.
 */
#include "SlovenskeProstredi.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <private/qlocale_p.h>

namespace {

// One source for the default locale, the fallback locale and the catalog search, so the three
// cannot drift apart.
QLocale slovenske()
{
    return QLocale(QLocale::Slovak, QLocale::Slovakia);
}

/// What Qt's Slovak catalog lacks of the texts the program's dialogs show: the standard buttons
/// of message boxes and dialogs, the file dialog's types, parts of the print dialog. Asked only
/// after Qt's catalog (the translator installed first is asked last).
class DoplnokPrekladov : public QTranslator
{
public:
    // Returns the first row whose context and source text both match exactly, mnemonic ampersands
    // included: "&Yes" in QPlatformTheme gives "&Áno", while "Yes" finds nothing. The plural
    // number is ignored, so the table suits only texts without plural forms.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int) const override
    {
        struct Preklad
        {
            const char* kontext;
            const char* zdroj;
            const char* slovensky;
        };
        // Built once and kept between calls. A source text must equal Qt's English text to the
        // letter, or its row is never found.
        static const Preklad preklady[] = {
            {"QPlatformTheme", "OK", "OK"},
            {"QPlatformTheme", "Save", "Uložiť"},
            {"QPlatformTheme", "Save All", "Uložiť všetko"},
            {"QPlatformTheme", "Open", "Otvoriť"},
            {"QPlatformTheme", "&Yes", "&Áno"},
            {"QPlatformTheme", "Yes to &All", "Áno &všetkým"},
            {"QPlatformTheme", "&No", "&Nie"},
            {"QPlatformTheme", "N&o to All", "N&ie všetkým"},
            {"QPlatformTheme", "Abort", "Prerušiť"},
            {"QPlatformTheme", "Retry", "Skúsiť znova"},
            {"QPlatformTheme", "Ignore", "Ignorovať"},
            {"QPlatformTheme", "Close", "Zavrieť"},
            {"QPlatformTheme", "Cancel", "Zrušiť"},
            {"QPlatformTheme", "Discard", "Zahodiť"},
            {"QPlatformTheme", "Help", "Pomocník"},
            {"QPlatformTheme", "Apply", "Použiť"},
            {"QPlatformTheme", "Reset", "Obnoviť"},
            {"QPlatformTheme", "Restore Defaults", "Obnoviť predvolené"},
            {"QAbstractFileIconProvider", "Folder", "Priečinok"},
            {"QAbstractFileIconProvider", "Drive", "Jednotka"},
            {"QPrintSettingsOutput", "Pages", "Strany"},
            {"QPrintSettingsOutput",
             "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by "
             "a "
             "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
             "Zadajte strany alebo rozsahy strán oddelené čiarkami. Rozsah sú dve čísla spojené pomlčkou. "
             "Napr. 3,5-7,9 vytlačí strany 3, 5, 6, 7 a 9."},
            {"QPrintSettingsOutput", "Page Set:", "Tlačiť strany:"},
            {"QPrintSettingsOutput", "Double Sided Printing", "Obojstranná tlač"},
            {"QPrintSettingsOutput", "Off", "Vypnutá"},
            {"QPrintSettingsOutput", "Long side binding", "Väzba na dlhšej strane"},
            {"QPrintSettingsOutput", "Short side binding", "Väzba na kratšej strane"},
            {"QPrintDialog", "All Pages", "Všetky strany"},
            {"QPrintDialog", "Odd Pages", "Nepárne strany"},
            {"QPrintDialog", "Even Pages", "Párne strany"},
            {"QPrintDialog", "Left to Right, Top to Bottom", "Zľava doprava, zhora nadol"},
            {"QPrintDialog", "Left to Right, Bottom to Top", "Zľava doprava, zdola nahor"},
            {"QPrintDialog", "Right to Left, Bottom to Top", "Sprava doľava, zdola nahor"},
            {"QPrintDialog", "Right to Left, Top to Bottom", "Sprava doľava, zhora nadol"},
            {"QPrintDialog", "Bottom to Top, Left to Right", "Zdola nahor, zľava doprava"},
            {"QPrintDialog", "Bottom to Top, Right to Left", "Zdola nahor, sprava doľava"},
            {"QPrintDialog", "Top to Bottom, Left to Right", "Zhora nadol, zľava doprava"},
            {"QPrintDialog", "Top to Bottom, Right to Left", "Zhora nadol, sprava doľava"},
            {"QPageSetupWidget", "Page Layout", "Rozloženie strany"},
            {"QPageSetupWidget", "Page order:", "Poradie strán:"},
            {"QPageSetupWidget", "Pages per sheet:", "Strán na hárok:"},
            {"QPageSetupWidget", "Custom", "Vlastná"},
        };
        Q_UNUSED(disambiguation);
        // qstrcmp accepts null pointers, so a null context or text simply matches no row.
        for (const Preklad& p : preklady)
            if (qstrcmp(p.kontext, context) == 0 && qstrcmp(p.zdroj, sourceText) == 0)
                return QString::fromUtf8(p.slovensky);
        // A null string tells QCoreApplication::translate to go on to the next translator and,
        // after the last one, to use the source text.
        return {};
    }

    // QTranslator counts itself empty while it has no loaded catalog, and installTranslator would
    // then return false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

/// Stands in for the system's locale: no query is answered from the environment, so every
/// format comes from Slovak.
class SlovenskyLocale : public QSystemLocale
{
public:
    // An invalid QVariant means "no answer"; QLocale then takes the value from the fallback
    // locale's data.
    QVariant query(QueryType, QVariant) const override { return {}; }
    QLocale fallbackLocale() const override { return slovenske(); }
};

} // namespace

// A QSystemLocale registers itself when constructed, so m_locale is already in force when the body
// runs.
SlovenskeProstredi::SlovenskeProstredi(QCoreApplication& app)
    : m_locale(std::make_unique<SlovenskyLocale>()), m_doplnok(std::make_unique<DoplnokPrekladov>()),
      m_preklady(std::make_unique<QTranslator>())
{
    // This governs default-constructed QLocale objects; QLocale::system() is covered by m_locale.
    QLocale::setDefault(slovenske());
    app.installTranslator(m_doplnok.get());
    // The search goes from the most specific name to the general one, so a plain qtbase_sk.qm
    // serves sk_SK too.
    m_prekladyNacitane = m_preklady->load(slovenske(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_prekladyNacitane)
        app.installTranslator(m_preklady.get());
}

SlovenskeProstredi::~SlovenskeProstredi()
{
    // Both are removed before the members free them, so the application keeps no pointer to a
    // deleted translator.
    if (m_prekladyNacitane)
        QCoreApplication::removeTranslator(m_preklady.get());
    QCoreApplication::removeTranslator(m_doplnok.get());
}
