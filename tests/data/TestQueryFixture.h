#pragma once

// Opens the test databases of tests/fixtures. Until the file reader lands, an in-test JetFile
// reads the same JSON specs that mdbgen turns into .mdb files.

#include "DataError.h"
#include "Database.h"
#include "JetFile.h"
#include "ValueText.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace testfixture {

class JsonTable : public JetTable
{
public:
    JsonTable(const QJsonObject& spec)
    {
        m_name = spec.value(u"name").toString();
        int number = 0;
        for (const QJsonValue& c : spec.value(u"columns").toArray()) {
            const QJsonObject col = c.toObject();
            JetColumn column;
            column.name = col.value(u"name").toString();
            const QString type = col.value(u"type").toString();
            column.columnNumber = number++;
            static const QHash<QString, int> types = {
                {QStringLiteral("autonumber"), JetType::Long},
                {QStringLiteral("long"), JetType::Long},
                {QStringLiteral("integer"), JetType::Integer},
                {QStringLiteral("byte"), JetType::Byte},
                {QStringLiteral("currency"), JetType::Currency},
                {QStringLiteral("single"), JetType::Single},
                {QStringLiteral("double"), JetType::Double},
                {QStringLiteral("datetime"), JetType::DateTime},
                {QStringLiteral("text"), JetType::Text},
                {QStringLiteral("memo"), JetType::Memo},
                {QStringLiteral("boolean"), JetType::Boolean},
            };
            column.type = types.value(type);
            column.autoNumber = type == u"autonumber";
            if (column.type == JetType::Text) {
                column.textChars = col.value(u"size").toInt(255);
                column.size = column.textChars * 2;
            }
            m_columns.push_back(column);
        }
        for (const QJsonValue& r : spec.value(u"rows").toArray()) {
            std::vector<Value> row;
            const QJsonArray cells = r.toArray();
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                row.push_back(convert(cells.at(qsizetype(i)), m_columns[i].type));
            m_rows.push_back(std::move(row));
        }
    }

    static Value convert(const QJsonValue& v, int type)
    {
        if (v.isNull())
            return Value();
        switch (type) {
        case JetType::Boolean:
            return v.toBool();
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long:
            return qint64(v.toDouble());
        case JetType::Currency:
            return Currency{qint64(std::llround(v.toDouble() * 10000))};
        case JetType::Single:
            return double(float(v.toDouble()));
        case JetType::Double:
            return v.toDouble();
        case JetType::DateTime: {
            const QString s = v.toString();
            QDateTime dt = QDateTime::fromString(s, s.size() > 10 ? Qt::ISODate : Qt::ISODate);
            if (s.size() == 10)
                dt = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0), Qt::UTC);
            dt.setTimeSpec(Qt::UTC);
            return dateTimeToOleDate(dt);
        }
        default:
            return v.toString();
        }
    }

    const QString& name() const override { return m_name; }
    const std::vector<JetColumn>& columns() const override { return m_columns; }
    int columnIndex(const QString& name) const override
    {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }
    std::size_t rowCount() override { return m_rows.size(); }
    std::size_t storedRowCount() const override { return m_rows.size(); }
    Value value(std::size_t row, int column) override { return m_rows.at(row).at(std::size_t(column)); }
    void scan(std::span<const int> columns,
              const std::function<void(std::size_t, std::span<const Value>)>& visit) override
    {
        std::vector<Value> values(columns.size());
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = m_rows[r].at(std::size_t(columns[i]));
            visit(r, values);
        }
    }

private:
    QString m_name;
    std::vector<JetColumn> m_columns;
    std::vector<std::vector<Value>> m_rows;
};

class JsonFile : public JetFile
{
public:
    explicit JsonFile(const QJsonObject& spec)
    {
        for (const QJsonValue& t : spec.value(u"tables").toArray()) {
            m_tables.push_back(std::make_unique<JsonTable>(t.toObject()));
            m_objects.push_back({m_tables.back()->name(), JetObject::Kind::Table});
        }
        for (const QJsonValue& q : spec.value(u"queries").toArray()) {
            const QJsonObject query = q.toObject();
            m_objects.push_back({query.value(u"name").toString(), JetObject::Kind::Query});
            m_sql.insert(query.value(u"name").toString().toLower(), query.value(u"sql").toString());
        }
    }
    const std::vector<JetObject>& objects() const override { return m_objects; }
    JetTable* table(const QString& name) override
    {
        for (auto& t : m_tables) {
            if (t->name().compare(name, Qt::CaseInsensitive) == 0)
                return t.get();
        }
        return nullptr;
    }
    QString querySql(const QString& name) override { return m_sql.value(name.toLower()); }

private:
    std::vector<std::unique_ptr<JsonTable>> m_tables;
    std::vector<JetObject> m_objects;
    QHash<QString, QString> m_sql;
};

/// Opens tests/fixtures/NAME.json as a database.
inline void open(Database& db, const QString& name)
{
    QFile file(QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("missing fixture %1").arg(name));
    const QJsonObject spec = QJsonDocument::fromJson(file.readAll()).object();
    db.open(std::make_unique<JsonFile>(spec), file.fileName());
}

} // namespace testfixture

#include "ResultSet.h"

#include <QStringList>

namespace testfixture {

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

// Until the file reader lands: no file opens by path.
std::unique_ptr<JetFile> JetFile::open(const QString& path)
{
    throw DataError(QStringLiteral("Súbor „%1“ nie je databáza.").arg(path));
}
