#pragma once

#include <QString>

/// Some of the appliances, as the data browser shows them: a condition of Jet SQL over the table
/// TerminyMereni, and a name for the browser's title. Whatever counts them uses the same
/// condition, so a count and the records shown for it always agree.
struct VyberSpotrebicov
{
    QString nazov;     ///< for the title: "S prepadnutou revíziou (pred 31.1.2024)"
    QString podmienka; ///< the WHERE condition; empty for every appliance

    /// The query of the records: "SELECT * FROM TerminyMereni WHERE …".
    QString dotaz() const
    {
        QString sql = QStringLiteral("SELECT * FROM TerminyMereni");
        if (!podmienka.isEmpty())
            sql += QStringLiteral(" WHERE ") + podmienka;
        return sql;
    }
    /// The query of their number, in a column Celkem.
    QString dotazPoctu() const
    {
        QString sql = QStringLiteral("SELECT Count(*) AS Celkem FROM TerminyMereni");
        if (!podmienka.isEmpty())
            sql += QStringLiteral(" WHERE ") + podmienka;
        return sql;
    }
};
