#pragma once

#include <QString>
#include <cstdint>

/// Field-type codes of the data layer, numbered as the listing of table properties shows them
/// (the position in the classic data-access enumeration of field types).
enum class FieldType : std::uint8_t {
    Unknown = 0,
    String = 1,
    Smallint = 2, // Jet Integer (16-bit)
    Integer = 3,  // Jet Long
    Word = 4,     // Jet Byte
    Boolean = 5,  // Jet Yes/No
    Float = 6,    // Jet Single and Double
    Currency = 7,
    BCD = 8, // Jet Currency
    Date = 9,
    Time = 10,
    DateTime = 11, // Jet Date/Time
    Bytes = 12,
    VarBytes = 13, // Jet Binary
    AutoInc = 14,  // Jet Long with auto-increment
    Blob = 15,     // Jet OLE object
    Memo = 16,
    WideString = 24, // Jet Text
    Guid = 35,       // Jet replication id
    FMTBcd = 37,     // Jet Decimal (numeric)
    FixedWideChar = 38,
    WideMemo = 39, // Jet Memo (long text)
};

/// Type codes of columns as stored in a Jet file.
namespace JetType {
inline constexpr int Boolean = 0x01;
inline constexpr int Byte = 0x02;
inline constexpr int Integer = 0x03;
inline constexpr int Long = 0x04;
inline constexpr int Currency = 0x05;
inline constexpr int Single = 0x06;
inline constexpr int Double = 0x07;
inline constexpr int DateTime = 0x08;
inline constexpr int Binary = 0x09;
inline constexpr int Text = 0x0A;
inline constexpr int Ole = 0x0B;
inline constexpr int Memo = 0x0C;
inline constexpr int Guid = 0x0F;
inline constexpr int Numeric = 0x10;
} // namespace JetType

/// One column of a data set.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Unknown; ///< the data layer's field-type code
    int size = 0;                        ///< text: maximum characters; other types: see the data layer
    int jetType = 0;                     ///< the column's type code in the file (JetType), 0 when computed
    int precision = 0;                   ///< numeric only
    int scale = 0;                       ///< numeric only
};
