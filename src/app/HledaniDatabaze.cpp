#include "HledaniDatabaze.h"

#include <QDir>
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
        vysledek.kandidati.clear();
    } else if (vysledek.kandidati.size() > 1) {
        vysledek.stav = Vysledek::Stav::Nejednoznacna;
    }
    return vysledek;
}

} // namespace HledaniDatabaze
