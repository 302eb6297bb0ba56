#pragma once

#include <QString>
#include <QStringList>

/// Where the database file is: no user interface, so start-up and its tests share it.
namespace HledaniDatabaze {

/// The file name the inspection program exports to.
inline constexpr char16_t NazevSouboru[] = u"Kontrolnik.mdb";

struct Vysledek
{
    enum class Stav { Nalezena, Chybi, Nejednoznacna };
    Stav stav = Stav::Chybi;
    /// The file found; when missing, the path it was expected at.
    QString cesta;
    /// With several candidates: their file names, sorted.
    QStringList kandidati;
};

/// Kontrolnik.mdb in folder (which ends in a separator): the exact name first, else the one
/// regular file whose name matches ignoring letter case, as a copy from Windows or a memory
/// stick is often named (KONTROLNIK.MDB). Two or more such files are ambiguous; a folder of that
/// name never counts.
Vysledek VeSlozce(const QString& folder);

/// A file named from outside (the command line, the file manager, a drop): that file and no other.
Vysledek Zadana(const QString& path);

/// Where the program looks when no file is named: its own folder; when that holds none and the
/// program cannot write there (installed for all users), the user's folder userFolder (which
/// ends in a separator), whose file a missing-database message then names.
Vysledek Vychozi(const QString& programFolder, bool programFolderWritable, const QString& userFolder);

/// The user's own folder for the export of an installed program: ~/Kontrolnik/.
QString UzivatelskaSlozka();

/// Removes what the launcher of earlier packages put into the user's folder: a copy of the
/// program and links into /opt/kontrolnik, which ran on after the package was removed. Only when
/// the folder carries that launcher's links; the user's own files stay.
void UklidStarehoSpoustece(const QString& userFolder);

} // namespace HledaniDatabaze
