/*
 * Turns the counts gathered while a table was read into a verdict, a number of unread rows and a
 * Slovak warning. Both unreadRows() and message() ask damaged() first, so a stored count that
 * differs from the rows read raises no warning by itself.
 */
#include "TableCheck.h"

#include <algorithm>

namespace {

/// "1 záznam", "3 záznamy", "25 záznamov".
QString records(qint64 count)
{
    const QString word = count == 1                   ? QStringLiteral("záznam")
                         : (count >= 2 && count <= 4) ? QStringLiteral("záznamy")
                                                      : QStringLiteral("záznamov");
    return QString::number(count) + QLatin1Char(' ') + word;
}

} // namespace

bool TableCheck::damaged() const
{
    // Without an index indexEntries is -1, below any row count, so the last test stays false.
    return damagedRows > 0 || lostPages > 0 || pagesMissing || indexEntries > readRows;
}

qint64 TableCheck::expectedRows() const
{
    return indexEntries >= 0 ? indexEntries : storedRows;
}

qint64 TableCheck::unreadRows() const
{
    if (!damaged())
        return 0;
    // With 10 index entries, 7 rows read and 2 damaged this gives max(3, 2, 0) = 3; the zero
    // catches more rows read than expected.
    return std::max({expectedRows() - readRows, damagedRows, qint64(0)});
}

QString TableCheck::message() const
{
    if (!damaged())
        return {};
    const QString counts = QStringLiteral("Počet záznamov podľa tabuľky: %1, prečítaných: %2.")
                               .arg(expectedRows())
                               .arg(readRows);
    const qint64 unread = unreadRows();
    if (unread > 0)
        return QStringLiteral("Súbor databázy je poškodený: z tabuľky „%1“ sa nepodarilo prečítať %2. %3 "
                              "Zobrazené údaje nie sú úplné.")
            .arg(table, records(unread), counts);
    return QStringLiteral("Súbor databázy je poškodený: tabuľku „%1“ sa nepodarilo prečítať spoľahlivo. %2 "
                          "Zobrazené údaje nemusia byť úplné ani správne.")
        .arg(table, counts);
}
