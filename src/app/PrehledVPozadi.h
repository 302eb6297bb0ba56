#pragma once

#include "PocitadloPrehledu.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

struct JetTableCounts;

/// The overview's figures and the damage warning, read by a worker thread on a connection of its
/// own while the windows go on painting.
///
/// Counting a million appliances reads the whole table several times; on the window's thread that
/// would freeze it for seconds. The worker shares nothing with the window's thread: it opens the
/// file again, reads through its own data set and hands back plain values. Meanwhile the caller's
/// thread runs its events without user input, so no command starts before the figures are in.
namespace PrehledVPozadi {

struct Vysledok
{
    QString poskodenie; ///< the damage warning (PocitadloPrehledu::Poskodenie), empty for a sound file
    UdajePrehledu udaje;
    /// What the worker's connection counted, for the window's connection to take over
    /// (Database::takeTableCounts()); null when nothing.
    std::shared_ptr<JetTableCounts> spocitane;
};

/// Reads both from the database file at cesta; nothing when the worker could not open it (the
/// caller then reads them on its own connection, as the file may have changed).
std::optional<Vysledok> Nacitaj(const QString& cesta, const QDate& dnes);

} // namespace PrehledVPozadi
