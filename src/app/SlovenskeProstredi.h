#pragma once

#include <memory>

class QCoreApplication;
class QSystemLocale;
class QTranslator;

/// The program speaks Slovak whatever the system's language: Qt's own texts (buttons, the file
/// and print dialogs, error texts of files) from Qt's Slovak translations, what they lack from a
/// supplement of the program's own, and Slovak formats of
/// dates, numbers and sizes, also where Qt asks the system's locale (the file dialog's columns).
/// The process environment stays as it was, so the programs it starts (the web browser of the
/// help pages) keep the user's language.
class SlovenskeProstredi
{
public:
    /// Installs both into app; they stay as long as this object.
    explicit SlovenskeProstredi(QCoreApplication& app);
    ~SlovenskeProstredi();
    SlovenskeProstredi(const SlovenskeProstredi&) = delete;
    SlovenskeProstredi& operator=(const SlovenskeProstredi&) = delete;

    /// False when Qt's Slovak translations are not installed (qt6-translations-l10n).
    bool prekladyNacitane() const { return m_prekladyNacitane; }

private:
    std::unique_ptr<QSystemLocale> m_locale;
    std::unique_ptr<QTranslator> m_doplnok;
    std::unique_ptr<QTranslator> m_preklady;
    bool m_prekladyNacitane = false;
};
