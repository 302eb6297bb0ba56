#pragma once

// Shared by the main window's tests: a program folder with a test database in it, the main
// window over it, and what a message box showed before it was answered.

#include "Aplikace.h"
#include "ModalDriver.h"
#include "THlavni.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct ShownBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

/// Answers the first message box that opens with its default (or only) button and records it.
inline std::unique_ptr<ModalDriver> recordBox(ShownBox& seen)
{
    return std::make_unique<ModalDriver>([&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        box->done(0);
    });
}

/// A temporary program folder; with a fixture name, the fixture is copied in as Kontrolnik.mdb.
class ProgramFolder
{
public:
    explicit ProgramFolder(const char* fixture = nullptr)
    {
        if (fixture) {
            const QString source =
                QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + QLatin1String(fixture) + QStringLiteral(".mdb");
            ok = QFile::copy(source, databasePath());
        }
    }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString databasePath() const { return path() + QStringLiteral("Kontrolnik.mdb"); }
    bool ok = true;

private:
    QTemporaryDir m_dir;
};

/// The print modules and their report templates, copied into folder as a program folder holds
/// them.
inline bool copyPrintModule(const QString& folder)
{
    const QString bin = QStringLiteral(KONTROLNIK_BIN_DIR "/");
    for (const QString& module : {QStringLiteral("TP07_SLOV.so"), QStringLiteral("TP07.so")}) {
        if (!QFile::copy(bin + module, folder + module))
            return false;
    }
    for (const QString& templates : {QStringLiteral("Ses"), QStringLiteral("Ses_SK")}) {
        const QDir source(bin + templates);
        if (!source.exists() || !QDir().mkpath(folder + templates))
            return false;
        for (const QString& name : source.entryList(QDir::Files)) {
            if (!QFile::copy(source.filePath(name), folder + templates + QLatin1Char('/') + name))
                return false;
        }
    }
    return true;
}

inline void initAppTest()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QCoreApplication::setApplicationName(QStringLiteral("Omnira - kontrolník"));
    Aplikace::NastavPisma();
}
