#include "PrehledVPozadi.h"

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "RunAside.h"

std::optional<PrehledVPozadi::Vysledok> PrehledVPozadi::Nacitaj(const QString& cesta, const QDate& dnes)
{
    std::optional<Vysledok> vysledok;
    runAside([&] {
        try {
            Database databaze;
            databaze.open(cesta);
            DataSet dataSet;
            dataSet.setConnection(&databaze);
            PocitadloPrehledu prehled(dataSet);
            Vysledok precitane;
            precitane.poskodenie = prehled.Poskodenie();
            precitane.udaje = prehled.Spocitaj(dnes);
            precitane.spocitane = databaze.tableCounts();
            vysledok = std::move(precitane);
        } catch (const std::exception&) {
            // Spocitaj keeps the errors of the reading in its figures; anything else (the file
            // gone since it was opened, memory) is left to the caller's own reading.
        }
    });
    return vysledok;
}
