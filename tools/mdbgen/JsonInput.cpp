/*
 * Turns a JSON description of tables, rows and queries into a database through JetWriter. The text
 * is parsed and its structure checked first: keys, names, column types and sizes, and the presence
 * of row arrays and SQL strings. Only then is the writer created, and rows are converted and added
 * one at a time, so a wrong cell value or row length shows up while writing. Helpers take a
 * "where" text that locates the problem, and every check that fails throws MdbgenError with it or
 * has it added by the caller.
 */
#include "JsonInput.h"

#include "CellValues.h"
#include "JetWriter.h"
#include "MdbgenError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace jsonspec {

namespace {

// Words a JSON value for error messages. A missing key arrives as an undefined value and falls to
// the default case, so a message reads "must be a string, not nothing".
QString describe(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        // Seventeen significant digits tell any two doubles apart, at the price that 0.1 shows as
        // 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::String: {
        QString s = v.toString();
        // Keeps the message short: a text of 50 characters shows its first 40 and an ellipsis.
        if (s.size() > 40)
            s = s.left(40) + u"…"_s;
        return u"\"%1\""_s.arg(s);
    }
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    default:
        return u"nothing"_s;
    }
}

// Rejects keys outside the list, so a misspelt optional key is an error instead of being silently
// ignored.
void checkKeys(const QJsonObject& object, std::initializer_list<QStringView> allowed, const QString& where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            throw MdbgenError(u"%1: unknown key \"%2\""_s.arg(where, it.key()));
    }
}

QString requiredString(const QJsonObject& object, const QString& key, const QString& where)
{
    // A missing key gives an undefined value, which fails the same test as a wrong type. An empty
    // string passes.
    const QJsonValue v = object.value(key);
    if (!v.isString())
        throw MdbgenError(u"%1: \"%2\" must be a string, not %3"_s.arg(where, key, describe(v)));
    return v.toString();
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        throw MdbgenError(u"%1: \"%2\" must be an array, not %3"_s.arg(where, key, describe(v)));
    return v.toArray();
}

// Converts one JSON value to the kind of cell its column type takes. Null is accepted for every
// type at this stage. Messages carry no location; writeRows() puts the table, row and column in
// front.
Cell toCell(const QJsonValue& v, ColumnType type)
{
    if (v.isNull())
        return std::monostate{};
    switch (type) {
    case ColumnType::Boolean:
        if (!v.isBool())
            throw MdbgenError(u"expected true or false, got %1"_s.arg(describe(v)));
        return v.toBool();
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::AutoNumber: {
        const double d = v.toDouble();
        if (!v.isDouble() || std::trunc(d) != d)
            throw MdbgenError(u"expected a whole number, got %1"_s.arg(describe(v)));
        // Out-of-range values are reported with the column's range by the writer.
        if (std::fabs(d) >= 9.2e18)
            throw MdbgenError(u"%1 does not fit a %2 column"_s.arg(describe(v), columntype::name(type)));
        // The limit above lies just under the largest 64-bit integer, about 9.223e18, because
        // converting a double outside that range is undefined behaviour.
        return static_cast<std::int64_t>(d);
    }
    case ColumnType::Currency: {
        // A decimal string is accepted because a double cannot hold every amount exactly:
        // 922337203685477.5807 has 19 significant digits, more than a double keeps.
        std::optional<Currency> c;
        if (v.isDouble())
            c = cellvalues::currencyFromDouble(v.toDouble());
        else if (v.isString())
            c = cellvalues::parseCurrency(v.toString());
        else
            throw MdbgenError(u"expected a number or a decimal string, got %1"_s.arg(describe(v)));
        if (!c) {
            throw MdbgenError(u"%1 does not fit a currency column (at most four decimal places, "
                              u"-922337203685477.5808 to 922337203685477.5807)"_s.arg(describe(v)));
        }
        return *c;
    }
    case ColumnType::Single:
    case ColumnType::Double:
        if (!v.isDouble())
            throw MdbgenError(u"expected a number, got %1"_s.arg(describe(v)));
        return v.toDouble();
    case ColumnType::DateTime: {
        // A value of another type and a string that does not parse both end up empty here and
        // share one message.
        const auto date = v.isString() ? cellvalues::parseDateTime(v.toString()) : std::nullopt;
        if (!date) {
            throw MdbgenError(
                u"expected a date as \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\" (years 100 to 9999), got %1"_s
                    .arg(describe(v)));
        }
        return *date;
    }
    case ColumnType::Text:
    case ColumnType::Memo: {
        if (v.isString())
            return v.toString();
        // A long text without a long line in the JSON: {"repeat": "text", "times": N}.
        const QJsonObject repeated = v.toObject();
        // A value that is no object gives an empty one here and fails the test below. Exactly two
        // keys are required, so an extra one is refused. {"repeat": "ab", "times": 3} gives
        // "ababab", and times 0 gives an empty text. The limit of a million applies to the count,
        // not to the length of the result.
        const QJsonValue times = repeated.value(u"times");
        if (!v.isObject() || repeated.size() != 2 || !repeated.value(u"repeat").isString() ||
            !times.isDouble() || times.toDouble() < 0 || std::trunc(times.toDouble()) != times.toDouble() ||
            times.toDouble() > 1e6)
            throw MdbgenError(
                u"expected a string or {\"repeat\": string, \"times\": 0 to 1000000}, got %1"_s.arg(
                    describe(v)));
        return repeated.value(u"repeat").toString().repeated(times.toInt());
    }
    default:
        throw MdbgenError(u"unsupported column type"_s);
    }
}

std::uint32_t rowCount(const QJsonValue& v, const QString& where)
{
    // The whole-number and range tests come before the cast, as 4294967295 is the largest value 32
    // bits hold. 12.5, -1 and 4294967296 are all refused.
    const double n = v.toDouble(-1);
    if (!v.isDouble() || std::trunc(n) != n || n < 0 || n > 4294967295.0)
        throw MdbgenError(u"%1: expected a row count from 0 to 4294967295, got %2"_s.arg(where, describe(v)));
    return static_cast<std::uint32_t>(n);
}

TableLayout tableSpec(const QJsonObject& table, const QString& where)
{
    TableLayout spec;
    // The name is read before the keys are checked so that later messages can name the table;
    // until then only its position is known. "rows" is an allowed key here but is read by write().
    spec.name = requiredString(table, u"name"_s, where);
    const QString tableWhere = u"table \"%1\""_s.arg(spec.name);
    checkKeys(table, {u"name", u"columns", u"rows", u"storedRowCount"}, tableWhere);
    if (table.contains(u"storedRowCount"))
        spec.storedRowCount =
            rowCount(table.value(u"storedRowCount"), tableWhere + u": \"storedRowCount\""_s);
    const QJsonArray columns = requiredArray(table, u"columns"_s, tableWhere);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString columnWhere = u"%1, column %2"_s.arg(tableWhere, QString::number(i + 1));
        if (!columns[i].isObject())
            throw MdbgenError(u"%1: expected an object, got %2"_s.arg(columnWhere, describe(columns[i])));
        const QJsonObject column = columns[i].toObject();
        ColumnSpec c;
        // As with tables, errors give the column's position, counted from 1, until its name is
        // known.
        c.name = requiredString(column, u"name"_s, columnWhere);
        const QString namedWhere = u"%1, column \"%2\""_s.arg(tableWhere, c.name);
        checkKeys(column, {u"name", u"type", u"size", u"outOfRow"}, namedWhere);
        const QString typeName = requiredString(column, u"type"_s, namedWhere);
        const auto type = columntype::fromName(typeName);
        if (!type) {
            throw MdbgenError(u"%1: unknown type \"%2\" (byte, integer, long, autonumber, currency, single, "
                              u"double, datetime, text, memo or boolean)"_s.arg(namedWhere, typeName));
        }
        c.type = *type;
        // Checked after the type because only text columns take a size. Without the key, c.size
        // keeps its default; 0, 256 and 10.5 are refused.
        if (column.contains(u"size")) {
            const QJsonValue size = column.value(u"size");
            if (c.type != ColumnType::Text)
                throw MdbgenError(u"%1: \"size\" applies to text columns only"_s.arg(namedWhere));
            if (!size.isDouble() || std::trunc(size.toDouble()) != size.toDouble() || size.toDouble() < 1 ||
                size.toDouble() > 255) {
                throw MdbgenError(u"%1: size %2; a text column holds 1 to 255 characters"_s.arg(
                    namedWhere, describe(size)));
            }
            c.size = size.toInt();
        }
        if (column.contains(u"outOfRow")) {
            // The key itself is refused on other column types, even when its value is false.
            if (c.type != ColumnType::Memo || !column.value(u"outOfRow").isBool())
                throw MdbgenError(
                    u"%1: \"outOfRow\" is true or false, for memo columns only"_s.arg(namedWhere));
            c.outOfRow = column.value(u"outOfRow").toBool();
        }
        spec.columns.push_back(c);
    }
    return spec;
}

void writeRows(JetWriter& writer, const TableLayout& spec, const QJsonArray& rows)
{
    // One buffer serves all rows. The length check below guarantees that each slot is overwritten,
    // by null if need be, so no value carries over from the row before.
    std::vector<Cell> cells(spec.columns.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString rowWhere = u"table \"%1\", row %2"_s.arg(spec.name, QString::number(r + 1));
        if (!rows[r].isArray())
            throw MdbgenError(u"%1: expected an array of values, got %2"_s.arg(rowWhere, describe(rows[r])));
        const QJsonArray values = rows[r].toArray();
        if (values.size() != static_cast<qsizetype>(spec.columns.size())) {
            throw MdbgenError(u"%1: %2 values for %3 columns"_s.arg(rowWhere, QString::number(values.size()),
                                                                    QString::number(spec.columns.size())));
        }
        for (std::size_t c = 0; c < spec.columns.size(); ++c) {
            try {
                cells[c] = toCell(values[static_cast<qsizetype>(c)], spec.columns[c].type);
            } catch (const MdbgenError& e) {
                throw MdbgenError(
                    u"%1, column \"%2\": %3"_s.arg(rowWhere, spec.columns[c].name, e.message()));
            }
        }
        // Outside the try block, so the writer's own messages pass through without a second
        // location in front.
        writer.addRow(cells);
    }
}

} // namespace

void write(const QByteArray& spec, const QString& source, const QString& outputPath)
{
    // Qt's JSON parser drops a U+FEFF written as raw UTF-8 inside a string, and such a text is a
    // case worth testing; escaped, it survives. Outside strings the bytes are only allowed as a
    // byte-order mark at the very start.
    const QByteArray bom("\xEF\xBB\xBF");
    // The leading mark must go before the replacement below, which would otherwise turn it into an
    // escape outside any string and make the JSON malformed.
    QByteArray json = spec.startsWith(bom) ? spec.mid(bom.size()) : spec;
    json.replace(bom, QByteArrayLiteral("\\ufeff"));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(error.offset);
        // Both positions count from 1, the column in bytes. With an error at offset 5 and the last
        // line break at index 1, the column is 5 - 2 + 1 = 4; on the first line lastIndexOf()
        // gives -1 and the column is offset + 1.
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = error.offset - (before.lastIndexOf('\n') + 1) + 1;
        throw MdbgenError(u"%1: malformed JSON at line %2, column %3: %4"_s.arg(
            source, QString::number(line), QString::number(column), error.errorString()));
    }
    if (!document.isObject())
        throw MdbgenError(u"%1: the JSON spec must be a JSON object"_s.arg(source));
    const QJsonObject root = document.object();
    checkKeys(root, {u"created", u"tables", u"queries", u"catalogStoredRowCount"}, source);

    JetWriter::Options options;
    if (root.contains(u"created")) {
        const auto created = cellvalues::parseDateTime(root.value(u"created").toString());
        if (!created) {
            throw MdbgenError(
                u"%1: \"created\" must be a date as \"YYYY-MM-DD\" or \"YYYY-MM-DDTHH:MM:SS\""_s.arg(source));
        }
        options.created = *created;
    }
    if (root.contains(u"catalogStoredRowCount"))
        options.catalogStoredRowCount =
            rowCount(root.value(u"catalogStoredRowCount"), source + u": \"catalogStoredRowCount\""_s);
    // Both lists may be absent, which counts as empty, but a key that is present must hold an
    // array.
    const QJsonArray tables =
        root.contains(u"tables") ? requiredArray(root, u"tables"_s, source) : QJsonArray();
    const QJsonArray queries =
        root.contains(u"queries") ? requiredArray(root, u"queries"_s, source) : QJsonArray();

    // Check the shape of everything before the output file is opened.
    std::vector<TableLayout> specs;
    // Runs parallel to specs: the same index belongs to the same table, so each pass adds one
    // entry to both.
    std::vector<QJsonArray> rows;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString where = u"%1: table %2"_s.arg(source, QString::number(t + 1));
        if (!tables[t].isObject())
            throw MdbgenError(u"%1: expected an object, got %2"_s.arg(where, describe(tables[t])));
        const QJsonObject table = tables[t].toObject();
        specs.push_back(tableSpec(table, where));
        const QString tableWhere = u"table \"%1\""_s.arg(specs.back().name);
        rows.push_back(table.contains(u"rows") ? requiredArray(table, u"rows"_s, tableWhere) : QJsonArray());
    }
    std::vector<std::pair<QString, QString>> queryList;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        const QString where = u"%1: query %2"_s.arg(source, QString::number(q + 1));
        if (!queries[q].isObject())
            throw MdbgenError(u"%1: expected an object, got %2"_s.arg(where, describe(queries[q])));
        const QJsonObject query = queries[q].toObject();
        const QString name = requiredString(query, u"name"_s, where);
        const QString queryWhere = u"query \"%1\""_s.arg(name);
        checkKeys(query, {u"name", u"sql"}, queryWhere);
        queryList.emplace_back(name, requiredString(query, u"sql"_s, queryWhere));
    }

    // An exception from here on, such as a bad cell value, destroys the writer before finish() is
    // reached, so no partial database is left.
    JetWriter writer(outputPath, options);
    for (std::size_t t = 0; t < specs.size(); ++t) {
        writer.beginTable(specs[t]);
        writeRows(writer, specs[t], rows[t]);
        writer.endTable();
    }
    for (const auto& [name, sql] : queryList)
        writer.addQuery(name, sql);
    writer.finish();
}

} // namespace jsonspec
