/*
 * Looks for the database file and returns a Vysledek whose cesta is set even when nothing is
 * found. Vychozi runs VeSlozce on the program's folder and, if need be, on the user's, while
 * Zadana checks one given path without looking around it. UklidStarehoSpoustece stands apart from
 * the search: it deletes files, and does so only after finding a marker link.
 */
#include "HledaniDatabaze.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HledaniDatabaze {

Vysledek VeSlozce(const QString& folder)
{
    const QString nazev = QString::fromUtf16(NazevSouboru);
    Vysledek vysledek;
    vysledek.cesta = folder + nazev;
    if (QFileInfo(vysledek.cesta).isFile()) {
        vysledek.stav = Vysledek::Stav::Nalezena;
        return vysledek;
    }

    // Hidden and system entries too: only the name decides, and a file is a file.
    const QFileInfoList soubory =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& soubor : soubory) {
        if (soubor.isFile() && soubor.fileName().compare(nazev, Qt::CaseInsensitive) == 0)
            vysledek.kandidati << soubor.fileName();
    }
    if (vysledek.kandidati.size() == 1) {
        vysledek.stav = Vysledek::Stav::Nalezena;
        vysledek.cesta = folder + vysledek.kandidati.first();
        // The list stays filled only for an ambiguous result.
        vysledek.kandidati.clear();
    } else if (vysledek.kandidati.size() > 1) {
        // With KONTROLNIK.MDB and kontrolnik.mdb side by side neither is chosen, and cesta keeps
        // the exact-name path.
        vysledek.stav = Vysledek::Stav::Nejednoznacna;
    }
    return vysledek;
}

Vysledek Zadana(const QString& path)
{
    Vysledek vysledek;
    vysledek.cesta = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(vysledek.cesta).isFile())
        vysledek.stav = Vysledek::Stav::Nalezena;
    return vysledek;
}

Vysledek Vychozi(const QString& programFolder, bool programFolderWritable, const QString& userFolder)
{
    const Vysledek vlastni = VeSlozce(programFolder);
    // An ambiguous program folder also ends the search, so that the user has to settle it rather
    // than get a file from elsewhere.
    if (vlastni.stav != Vysledek::Stav::Chybi || programFolderWritable || userFolder.isEmpty())
        return vlastni;
    return VeSlozce(userFolder);
}

QString UzivatelskaSlozka()
{
    // The closing slash is needed because VeSlozce appends the file name directly.
    return QDir::homePath() + QStringLiteral("/Kontrolnik/");
}

void UklidStarehoSpoustece(const QString& userFolder)
{
    const QString stary = QStringLiteral("/opt/kontrolnik/");
    const QDir slozka(userFolder);
    const QFileInfo znak(slozka.filePath(QStringLiteral("TP07_SLOV.so")));
    // isSymLink judges the link itself, so one left dangling after the package was removed still
    // counts as the marker.
    if (!znak.isSymLink() || znak.symLinkTarget() != stary + QStringLiteral("TP07_SLOV.so"))
        return;
    for (const char* nazov : {"TP07_SLOV.so", "TP07.so", "Ses_SK", "Ses", "README.txt"}) {
        const QFileInfo odkaz(slozka.filePath(QLatin1String(nazov)));
        if (odkaz.isSymLink() && odkaz.symLinkTarget().startsWith(stary))
            QFile::remove(odkaz.filePath());
    }
    // These are regular files with no link target to check, so the marker above and the execute
    // permission have to identify them.
    for (const char* kopia : {"kontrolnik", ".kontrolnik.new"}) {
        const QFileInfo program(slozka.filePath(QLatin1String(kopia)));
        if (program.isFile() && !program.isSymLink() && program.isExecutable())
            QFile::remove(program.filePath());
    }
}

} // namespace HledaniDatabaze
