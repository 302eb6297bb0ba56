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

} // namespace HledaniDatabaze
