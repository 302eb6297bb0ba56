/*
 * Finds the real test files, runs outside programs on them and decides whether a value from our
 * reader equals what mdb-reader or mdb-export gave for it. Program output goes through run, then
 * through a JSON or CSV parser, and cell by cell into one of two compare functions that pick the
 * rule by column type. Agreement is an empty string, disagreement a text for the failure message.
 * Dates and money are compared as text, with our value brought into the other reader's form.
 */
#include "TestJetReaderSupport.h"

#include "FieldType.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include <cmath>

namespace JetTest {

namespace {

const QString SharedRealFiles = QStringLiteral(KONTROLNIK_SHARED_DIR "/real-mdb");

} // namespace

QString realFilesDir()
{
    return QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/real-mdb");
}

// The map is keyed by file name, so the list comes out sorted by name and a name found in both
// folders is listed once. The repository folder is read last and insert replaces, so its copy
// wins, as it does in realFile. A folder that does not exist adds nothing.
QStringList realFilePaths()
{
    QMap<QString, QString> byName;
    for (const QString& dir : {SharedRealFiles, realFilesDir()}) {
        for (const QFileInfo& file : QDir(dir).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files))
            byName.insert(file.fileName(), file.filePath());
    }
    return byName.values();
}

// Looks in the repository first and returns at the first hit. An empty string means that neither
// folder has the file.
QString realFile(const QString& name)
{
    for (const QString& dir : {realFilesDir(), SharedRealFiles}) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString realFileMissing(const QString& name)
{
    return QStringLiteral("%1 is not in the repository (its licence does not allow it) and %2 is not "
                          "there: this test needs it.")
        .arg(name, QDir::cleanPath(SharedRealFiles));
}

QByteArray run(const QString& program, const QStringList& arguments, bool& ok, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // The steps depend on each other from left to right: the exit status and code mean something
    // only once the program has started and finished.
    ok = process.waitForStarted(10000) && process.waitForFinished(timeoutMs) &&
         process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' '))
                             << "failed:" << process.errorString()
                             << process.readAllStandardError().left(2000);
        // After a timeout the program is still running; it is ended and waited for before the
        // QProcess goes out of scope.
        process.kill();
        process.waitForFinished(1000);
    }
    return process.readAllStandardOutput();
}

QJsonDocument mdbReaderDump(const QString& file, bool& ok, const QStringList& extra)
{
    const QString script = QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/node/dump.mjs");
    const QByteArray out = run(QStringLiteral("node"), QStringList{script, file} + extra, ok);
    return ok ? QJsonDocument::fromJson(out) : QJsonDocument();
}

// Walks the text once and keeps null apart from empty: nothing between two commas becomes a null
// QString, a pair of quotes an empty one, a difference compareWithMdbExport relies on. For example
// 1,"a,""b""",,"" gives four fields: 1, then a,"b", then null, then empty.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool quotedField = false;
    const auto endField = [&] {
        if (quotedField && field.isEmpty())
            record << QStringLiteral("");
        else
            record << (field.isEmpty() ? QString() : field);
        field.clear();
        quotedField = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else
                inQuotes = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            quotedField = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endField();
            records.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    // Handles text without a final line break. quotedField catches a last field of "" and a filled
    // record catches a comma at the very end; after a line break all three are clear, so no empty
    // record is added.
    if (!field.isEmpty() || quotedField || !record.isEmpty()) {
        endField();
        records.push_back(record);
    }
    return records;
}

// Long content is cut, text to 60 characters and bytes to 24, each with its full size beside it.
// Doubles get 17 significant digits, enough to tell two neighbouring values apart.
QString describe(const Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("NULL");
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, Currency>)
                return QStringLiteral("Currency(%1)").arg(v.scaled);
            else if constexpr (std::is_same_v<T, OleDate>)
                return QStringLiteral("OleDate(%1)").arg(v.days, 0, 'g', 17);
            else if constexpr (std::is_same_v<T, QString>)
                return QLatin1Char('"') + v.left(60) +
                       (v.size() > 60 ? QStringLiteral("…\"") : QStringLiteral("\"")) +
                       QStringLiteral(" (%1 chars)").arg(v.size());
            else
                return QStringLiteral("bytes(%1): %2")
                    .arg(v.size())
                    .arg(QString::fromLatin1(v.left(24).toHex()));
        },
        value);
}

namespace {

// scaled counts ten-thousandths, so the last four digits are the fraction, padded with zeros:
// -12345 becomes -1.2345 and 500 becomes 0.0500. The sign is written separately, because -500 /
// 10000 is 0 and would lose it.
QString currencyText(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive value
    // does not fit in a qint64.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

// mdb-reader turns a stored date into a JavaScript Date by linear arithmetic.
QString mdbReaderDate(double days)
{
    // 25569 is the day number of 1970-01-01, counted from 1899-12-30. Adding 0.5 and taking the
    // floor rounds to the nearest millisecond before 1970 too, where a bare cast would cut towards
    // zero. 25569.5 gives 43200000 ms, noon of 1970-01-01.
    const qint64 ms = static_cast<qint64>(std::floor((days - 25569.0) * 86400000.0 + 0.5));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// libmdb's own conversion of a stored date (mdb_date_to_tm), formatted as mdb-export -T
// '%Y-%m-%d %H:%M:%S' prints it. Only meaningful for 0 <= days <= 1e6, where libmdb converts.
QString libmdbDate(double td)
{
    static const int noLeap[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    static const int leap[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    long day = static_cast<long>(td);
    // The seconds are rounded, and a result of 86400 is not carried into the day: a time less than
    // half a second before midnight prints as 24:00:00 of the same day.
    const long time = static_cast<long>((td - day) * 86400.0 + 0.5);
    // Moves the count so that day 0 is 0001-01-01; the steps below then take off cycles of 400,
    // 100, 4 and 1 years. For td = 0 the 693593 days give the years 1601, 1801, 1897 and 1899 in
    // turn with 363 days left, which is 1899-12-30.
    day += 693593;
    long yr = 1;
    long q = day / 146097;
    yr += 400 * q;
    day -= q * 146097;
    q = day / 36524;
    // The last day of a 400-year cycle divides to 4, as 146096 / 36524 does, though it still
    // belongs to the fourth century. The single-year step further down needs the same limit for
    // day 366 of a leap year, 1460 / 365.
    if (q > 3)
        q = 3;
    yr += 100 * q;
    day -= q * 36524;
    q = day / 1461;
    yr += 4 * q;
    day -= q * 1461;
    q = day / 365;
    if (q > 3)
        q = 3;
    yr += q;
    day -= q * 365;
    const int* cal = (yr % 4 == 0 && (yr % 100 != 0 || yr % 400 == 0)) ? leap : noLeap;
    int mon = 0;
    // Stops at the month whose end lies beyond day: 59 in a leap year passes 31, stops at 60 and
    // gives February, and 59 - 31 + 1 is the 29th.
    for (; mon < 12; ++mon) {
        if (day < cal[mon + 1])
            break;
    }
    return QString::asprintf("%04ld-%02d-%02ld %02ld:%02ld:%02ld", yr, mon + 1, day - cal[mon] + 1,
                             time / 3600, (time / 60) % 60, time % 60);
}

// The tolerance scales with the larger of the two values, so 0 matches nothing but 0. The plain
// comparison first is needed for equal infinities, whose difference is not a number.
bool closeEnough(double a, double b, double relative)
{
    return a == b || std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

QString mismatch(const Value& ours, const QString& theirs)
{
    return QStringLiteral("ours %1, theirs %2").arg(describe(ours), theirs.left(80));
}

} // namespace

// A value that is not a string is wrapped in an array, because a QJsonDocument needs an array or
// object at its top; a number 5 thus reads [5] in messages.
QString compareWithMdbReader(const Value& ours, const QJsonValue& theirs, const JetColumn& column)
{
    const QString text =
        theirs.isString()
            ? theirs.toString()
            : QString::fromUtf8(QJsonDocument(QJsonArray{theirs}).toJson(QJsonDocument::Compact));
    if (theirs.isNull())
        return isNull(ours) ? QString() : mismatch(ours, text);
    bool equal = false;
    switch (column.type) {
    case JetType::Boolean:
        // Asking for the held type first, here and in the cases below, makes a null or a value of
        // the wrong type a difference; std::get would throw on it.
        equal = std::holds_alternative<bool>(ours) && std::get<bool>(ours) == theirs.toBool();
        break;
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
        equal = std::holds_alternative<qint64>(ours) &&
                static_cast<double>(std::get<qint64>(ours)) == theirs.toDouble();
        break;
    case JetType::Currency:
        equal =
            std::holds_alternative<Currency>(ours) && currencyText(std::get<Currency>(ours).scaled) == text;
        break;
    case JetType::Single:
    case JetType::Double:
        equal = std::holds_alternative<double>(ours) && std::get<double>(ours) == theirs.toDouble();
        break;
    case JetType::DateTime:
        equal = std::holds_alternative<OleDate>(ours) && mdbReaderDate(std::get<OleDate>(ours).days) == text;
        break;
    case JetType::Text:
    case JetType::Memo:
        equal = std::holds_alternative<QString>(ours) && std::get<QString>(ours) == text;
        break;
    case JetType::Binary:
    case JetType::Ole:
        equal = std::holds_alternative<QByteArray>(ours) &&
                QString::fromLatin1(std::get<QByteArray>(ours).toHex()) == text;
        break;
    case JetType::Guid:
        // Our form has braces and capitals, so mdb-reader's text is brought to it.
        equal = std::holds_alternative<QString>(ours) &&
                std::get<QString>(ours) == QLatin1Char('{') + text.toUpper() + QLatin1Char('}');
        break;
    case JetType::Numeric:
        equal = std::holds_alternative<double>(ours) &&
                closeEnough(std::get<double>(ours), text.toDouble(), 1e-15);
        break;
    default:
        // A type without a rule counts as a difference, so it cannot pass unnoticed.
        return QStringLiteral("column type %1 not compared").arg(column.type);
    }
    return equal ? QString() : mismatch(ours, text);
}

QString compareWithMdbExport(const Value& ours, const QString& theirs, const JetColumn& column)
{
    // parseCsv leaves an unquoted empty field null, and that is taken as mdb-export's null; an
    // empty string comes with quotes.
    if (theirs.isNull())
        return isNull(ours) ? QString() : mismatch(ours, QStringLiteral("NULL"));
    bool equal = false;
    bool numberOk = false;
    switch (column.type) {
    case JetType::Boolean:
        equal = std::holds_alternative<bool>(ours) &&
                theirs == (std::get<bool>(ours) ? QLatin1String("1") : QLatin1String("0"));
        break;
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
        equal = std::holds_alternative<qint64>(ours) && theirs == QString::number(std::get<qint64>(ours));
        break;
    case JetType::Currency:
        equal =
            std::holds_alternative<Currency>(ours) && currencyText(std::get<Currency>(ours).scaled) == theirs;
        break;
    case JetType::Single:
        // mdb-export prints a Single with 8 significant digits and a Double with 16.
        equal = std::holds_alternative<double>(ours) &&
                closeEnough(std::get<double>(ours), theirs.toDouble(&numberOk), 1e-7) && numberOk;
        break;
    case JetType::Double:
        equal = std::holds_alternative<double>(ours) &&
                closeEnough(std::get<double>(ours), theirs.toDouble(&numberOk), 1e-15) && numberOk;
        break;
    case JetType::DateTime: {
        if (!std::holds_alternative<OleDate>(ours))
            break;
        const double days = std::get<OleDate>(ours).days;
        // Outside this range libmdb does not convert dates (its text is then meaningless).
        equal = days < 0.0 || days > 1e6 || libmdbDate(days) == theirs;
        break;
    }
    case JetType::Text:
    case JetType::Memo: {
        if (!std::holds_alternative<QString>(ours))
            break;
        const QString& text = std::get<QString>(ours);
        // mdb-export cuts text at its bind size of 200,000 bytes (UTF-8, with the terminator).
        const QByteArray utf8 = text.toUtf8();
        // Long texts are compared up to 199990 bytes, a little short of the cut, because the cut
        // can fall inside a multi-byte character and leave a broken end.
        equal = utf8.size() < 200000 ? text == theirs : utf8.startsWith(theirs.toUtf8().left(199990));
        break;
    }
    case JetType::Binary:
    case JetType::Ole:
        equal = std::holds_alternative<QByteArray>(ours) &&
                QString::fromLatin1(std::get<QByteArray>(ours).toHex().toUpper()) == theirs;
        break;
    case JetType::Guid:
        equal = std::holds_alternative<QString>(ours) && std::get<QString>(ours) == theirs;
        break;
    case JetType::Numeric:
        equal = std::holds_alternative<double>(ours) &&
                closeEnough(std::get<double>(ours), theirs.toDouble(&numberOk), 1e-15) && numberOk;
        break;
    default:
        return QStringLiteral("column type %1 not compared").arg(column.type);
    }
    return equal ? QString() : mismatch(ours, theirs);
}

// Returns at once when mdb-reader fails or the table lists differ, since the tables cannot be
// paired then. Differences in columns, counts and values are gathered over the tables.
QStringList differencesFromMdbReader(const QString& file)
{
    QStringList differences;
    bool dumped = false;
    bool listed = false;
    const QJsonObject tables =
        mdbReaderDump(file, dumped).object().value(QStringLiteral("tables")).toObject();
    // A second run fetches the names as an array: a QJsonObject sorts its keys, so the tables
    // object does not keep the order that the list comparison needs.
    const QJsonObject listing = mdbReaderDump(file, listed, {QStringLiteral("--names")}).object();
    QStringList theirTables;
    if (!dumped || !listed)
        return {QStringLiteral("mdb-reader could not be run (scripts/install-deps.sh --tests installs it)")};
    for (const QJsonValue& name : listing.value(QStringLiteral("tables")).toArray())
        theirTables << name.toString();

    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    QStringList ourTables;
    for (const JetObject& object : jet->objects()) {
        if (object.kind == JetObject::Kind::Table)
            ourTables << object.name;
    }
    if (ourTables != theirTables)
        return {QStringLiteral("tables: ours %1, theirs %2")
                    .arg(ourTables.join(QLatin1Char(',')), theirTables.join(QLatin1Char(',')))};

    for (const QString& name : ourTables) {
        const QJsonObject theirs = tables.value(name).toObject();
        JetTable* table = jet->table(name);
        if (!table)
            return {QStringLiteral("%1: not found").arg(name)};
        QStringList ourColumns;
        QStringList theirColumns;
        for (const JetColumn& column : table->columns())
            ourColumns << column.name;
        for (const QJsonValue& column : theirs.value(QStringLiteral("columns")).toArray())
            theirColumns << column.toObject().value(QStringLiteral("name")).toString();
        if (ourColumns != theirColumns) {
            differences << QStringLiteral("%1: columns %2 / %3")
                               .arg(name, ourColumns.join(QLatin1Char(',')),
                                    theirColumns.join(QLatin1Char(',')));
            // Cells are paired by column position, so with other columns the rows of this table
            // would give meaningless differences.
            continue;
        }
        const QJsonArray theirRows = theirs.value(QStringLiteral("rows")).toArray();
        // Both readers give the stored count as it is, stale or not; the rows are what was found.
        const auto stored = static_cast<qsizetype>(table->storedRowCount());
        if (stored != theirs.value(QStringLiteral("rowCount")).toInteger() ||
            static_cast<qsizetype>(table->rowCount()) != theirRows.size())
            differences << QStringLiteral("%1: %2 rows stored, %3 found, mdb-reader %4 of %5")
                               .arg(name)
                               .arg(stored)
                               .arg(table->rowCount())
                               .arg(theirRows.size())
                               .arg(theirs.value(QStringLiteral("rowCount")).toInteger());
        const auto rows = readAll(*table);
        // With unequal row counts, already noted above, the rows both sides have are still
        // compared.
        for (qsizetype r = 0; r < std::min(theirRows.size(), static_cast<qsizetype>(rows.size())); ++r) {
            const QJsonArray theirRow = theirRows[r].toArray();
            for (qsizetype c = 0; c < theirRow.size(); ++c) {
                const JetColumn& column = table->columns()[static_cast<std::size_t>(c)];
                const QString difference = compareWithMdbReader(
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], theirRow[c], column);
                if (!difference.isEmpty())
                    differences << QStringLiteral("%1 row %2 column %3: %4")
                                       .arg(name)
                                       .arg(r)
                                       .arg(column.name, difference);
            }
        }
    }
    return differences;
}

// Asks scan for the columns in table order, so that rows[r][c] is row r in scan order and column
// c. Each span is copied into a vector of its own, as a span does not own its values.
std::vector<std::vector<Value>> readAll(JetTable& table)
{
    std::vector<int> columns(table.columns().size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = static_cast<int>(i);
    std::vector<std::vector<Value>> rows;
    table.scan(columns, [&rows](std::size_t, std::span<const Value> values) {
        rows.emplace_back(values.begin(), values.end());
    });
    return rows;
}

QString scratchCopy(const QString& source, const QString& dir, const QString& name)
{
    const QString target = dir + QLatin1Char('/') + (name.isEmpty() ? QFileInfo(source).fileName() : name);
    // QFile::copy refuses to overwrite, so an older copy has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
    // QFile::copy takes over the permissions of the source, so a read-only original would give a
    // copy that cannot be written to.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace JetTest
