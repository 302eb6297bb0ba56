#pragma once

// Helpers of the query and data-set tests: the test databases that mdbgen writes from
// tests/fixtures/NAME.json, and reading results.

#include "DataError.h"
#include "Database.h"
#include "ResultSet.h"
#include "ValueText.h"

#include <QStringList>

namespace testfixture {

/// Opens the test database written from tests/fixtures/NAME.json.
inline void open(Database& db, const QString& name)
{
    db.open(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/%1.mdb").arg(name));
}

/// The field value texts of one field of every row of a result.
inline QStringList texts(ResultSet& result, int field)
{
    QStringList out;
    for (int row = 0; row < result.rowCount(); ++row)
        out.append(fieldValueText(result.value(row, field), result.fields()[std::size_t(field)]));
    return out;
}

/// The whole numbers of one field of every row of a result.
inline QList<qint64> numbers(ResultSet& result, int field)
{
    QList<qint64> out;
    for (int row = 0; row < result.rowCount(); ++row)
        out.append(std::get<qint64>(result.value(row, field)));
    return out;
}

/// The error message a call throws; empty when it throws nothing.
template <typename F> QString errorOf(F&& work)
{
    try {
        work();
    } catch (const DataError& e) {
        return e.message();
    }
    return QString();
}

} // namespace testfixture
