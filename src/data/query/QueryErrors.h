#pragma once

#include "DataError.h"

#include <QString>
#include <exception>
#include <new>

/// The messages of the query engine's errors, in one place so that they stay consistent.
namespace QueryErrors {

inline DataError syntax(const QString& detail)
{
    return DataError(QStringLiteral("Syntaktická chyba v SQL dotaze: %1").arg(detail));
}

/// "…pri „token“ (znak N)": where the parser gave up.
inline DataError syntaxAt(const QString& detail, const QString& token, int position)
{
    if (token.isEmpty())
        return syntax(QStringLiteral("%1 na konci dotazu.").arg(detail));
    return syntax(QStringLiteral("%1 pri „%2“ (znak %3).").arg(detail, token).arg(position + 1));
}

inline DataError missingTable(const QString& name)
{
    return DataError(QStringLiteral("Tabuľka alebo dotaz „%1“ v databáze neexistuje.").arg(name));
}

inline DataError missingColumn(const QString& column, const QString& source, bool sourceIsQuery)
{
    return DataError(
        QStringLiteral("Stĺpec „%1“ v %2 „%3“ neexistuje.")
            .arg(column, sourceIsQuery ? QStringLiteral("dotaze") : QStringLiteral("tabuľke"), source));
}

inline DataError typeMismatch()
{
    return DataError(QStringLiteral("Nezhoda typov údajov vo výraze kritérií."));
}

inline DataError notAggregated(const QString& column)
{
    return DataError(QStringLiteral("Pokúsili ste sa vykonať dotaz, ktorý neobsahuje zadaný výraz „%1“ "
                                    "ako súčasť agregačnej funkcie.")
                         .arg(column));
}

inline DataError unusableQuery(const QString& name, const QString& reason)
{
    return DataError(
        QStringLiteral("Uložený dotaz „%1“ nemožno použiť ako zdroj údajov: %2").arg(name, reason));
}

inline DataError notOpen()
{
    return DataError(QStringLiteral("Pripojenie k databáze nie je otvorené."));
}

/// Runs work and lets only DataError out: whatever else goes wrong while reading a file (memory
/// running out on a damaged length, a library's own exception) becomes one with a message.
template <typename F> auto guarded(F&& work)
{
    try {
        return work();
    } catch (const DataError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw DataError(QStringLiteral("Na spracovanie databázy nie je dosť pamäte."));
    } catch (const std::exception& e) {
        throw DataError(
            QStringLiteral("Chyba pri čítaní databázy: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace QueryErrors
