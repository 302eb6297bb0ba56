/*
 * Builds the Slovak messages for the user and throws them. damagedTable() puts the table's name
 * before the detail and lets damaged() add the common opening and the full stop.
 */
#include "JetErrors.h"

namespace JetErrors {

void damaged(const QString& detail)
{
    throw DataError(QStringLiteral("Súbor databázy je poškodený: %1.").arg(detail), DataError::Kind::Damage);
}

void damagedTable(const QString& table, const QString& detail)
{
    damaged(QStringLiteral("tabuľka „%1“: %2").arg(table, detail));
}

void changedWhileReading(const QString& table)
{
    throw DataError(
        QStringLiteral("Súbor databázy sa počas čítania tabuľky „%1“ zmenil. Otvorte ho znova.").arg(table),
        DataError::Kind::Damage);
}

} // namespace JetErrors
