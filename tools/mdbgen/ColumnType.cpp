/*
 * Keeps the facts about each column type in one table, which the lookups search from the front.
 * Names lead to types through fromName, and types lead to codes and sizes through info.
 */
#include "ColumnType.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct TypeInfo
{
    ColumnType type;
    // Binary and Ole leave this empty, so name() has to supply their names itself.
    QStringView name; // empty: not available in a spec
    int jetCode;
    // Boolean has 0 here without being variable-length, so a size of 0 does not identify a
    // variable column; isVariable does.
    int fixedSize;
};

constexpr std::array<TypeInfo, 13> kTypes{{
    {ColumnType::Boolean, u"boolean", 0x01, 0},
    {ColumnType::Byte, u"byte", 0x02, 1},
    {ColumnType::Integer, u"integer", 0x03, 2},
    {ColumnType::Long, u"long", 0x04, 4},
    {ColumnType::AutoNumber, u"autonumber", 0x04, 4},
    {ColumnType::Currency, u"currency", 0x05, 8},
    {ColumnType::Single, u"single", 0x06, 4},
    {ColumnType::Double, u"double", 0x07, 8},
    {ColumnType::DateTime, u"datetime", 0x08, 8},
    {ColumnType::Text, u"text", 0x0A, 0},
    {ColumnType::Memo, u"memo", 0x0C, 0},
    {ColumnType::Binary, {}, 0x09, 0},
    {ColumnType::Ole, {}, 0x0B, 0},
}};

const TypeInfo& info(ColumnType type)
{
    for (const auto& t : kTypes) {
        if (t.type == type)
            return t;
    }
    // A value that has no entry in the table gets the Boolean entry.
    return kTypes.front();
}

} // namespace

namespace columntype {

std::optional<ColumnType> fromName(QStringView name)
{
    for (const auto& t : kTypes) {
        // Without the emptiness test an empty name would equal the empty entry of Binary and be
        // accepted.
        if (!t.name.isEmpty() && t.name == name)
            return t.type;
    }
    return std::nullopt;
}

QString name(ColumnType type)
{
    switch (type) {
    case ColumnType::Binary:
        return u"binary"_s;
    case ColumnType::Ole:
        return u"ole"_s;
    default:
        return info(type).name.toString();
    }
}

int jetCode(ColumnType type)
{
    return info(type).jetCode;
}

int fixedSize(ColumnType type)
{
    return info(type).fixedSize;
}

bool isVariable(ColumnType type)
{
    return type == ColumnType::Text || type == ColumnType::Memo || type == ColumnType::Binary ||
           type == ColumnType::Ole;
}

bool isLongValue(ColumnType type)
{
    return type == ColumnType::Memo || type == ColumnType::Ole;
}

} // namespace columntype
