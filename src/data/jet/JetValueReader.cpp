/*
 * Turns the stored bytes of one column in a row into a typed Value, plain text or formatted text.
 * Reading starts from the row and a span that says where the value lies or that it is NULL, then
 * branches by column type. Memo and OLE bytes begin with a header that either precedes the data or
 * points to rows on other pages; longValueRow() fetches and checks such a row, and longValue()
 * joins the rows of a chain. Damage found on that path ends in an exception, not in a partial
 * value.
 */
#include "JetValueReader.h"

#include "FieldType.h"
#include "JetBytes.h"
#include "JetDataPage.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "JetRowCracker.h"
#include "JetTableDef.h"
#include "JetTextDecoder.h"
#include "TextBuffer.h"
#include "ValueFormatter.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_set>

namespace {

// Bytes 0–2 hold the length, byte 3 the storage kind and bytes 4–7 the pointer to the first
// outside row; inline data begins at byte 12.
constexpr int LongValueHeader = 12;
constexpr std::uint8_t Inline = 0x80;
constexpr std::uint8_t SingleRow = 0x40;
constexpr std::uint8_t Chained = 0x00;
constexpr int ChainLinkSize = 4;

} // namespace

// Only references are kept, the table name included, so all four arguments must outlive the
// reader.
JetValueReader::JetValueReader(PageReader& pages, const JetFormat& format, const JetTextDecoder& text,
                               const QString& table)
    : m_pages(pages), m_format(format), m_text(text), m_table(table)
{}

bool JetValueReader::longValueHeaderValid(const std::uint8_t* slot, int size)
{
    if (size < LongValueHeader)
        return false;
    // Byte 3 is the top byte of the little-endian word and is masked off: 05 00 00 80 gives length
    // 5 and kind Inline.
    const std::uint32_t length = JetBytes::u32(slot) & 0x00FFFFFF;
    switch (slot[3]) {
    case Inline:
        // In a slot of 20 bytes an inline length of 8 fits and 9 does not.
        return length <= static_cast<std::uint32_t>(size - LongValueHeader);
    case SingleRow:
    case Chained:
        return true;
    default:
        return false;
    }
}

Value JetValueReader::read(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span) const
{
    // A Yes/No value lives in the null flag itself, so it is settled before the NULL test;
    // otherwise No would come out as NULL.
    if (column.type == JetType::Boolean)
        return !span.null;
    if (span.null)
        return {};
    const std::uint8_t* bytes = row + span.start;
    // Any span shorter than the type's width yields no value, which keeps the fixed-width reads
    // below inside the span. Columns marked fixed skip the test, so their span must already cover
    // the width.
    const int width = JetTableDef::naturalWidth(column.type);
    // A fixed-size type stored among the variable columns: empty means no value.
    if (width > 0 && span.size < width && !column.fixed)
        return {};

    switch (column.type) {
    case JetType::Byte:
        return static_cast<qint64>(bytes[0]);
    case JetType::Integer:
        return static_cast<qint64>(JetBytes::i16(bytes));
    case JetType::Long:
    case 0x12:
        return static_cast<qint64>(JetBytes::i32(bytes));
    case 0x13:
        return static_cast<qint64>(JetBytes::i64(bytes));
    case JetType::Currency:
        return Currency{JetBytes::i64(bytes)};
    case JetType::Single:
        return static_cast<double>(JetBytes::f32(bytes));
    case JetType::Double:
        return JetBytes::f64(bytes);
    case JetType::DateTime:
        return OleDate{JetBytes::f64(bytes)};
    case JetType::Guid:
        return guidText(bytes);
    case JetType::Numeric:
        return numericValue(bytes, column.scale);
    case JetType::Text:
        return m_text.decode(bytes, static_cast<std::size_t>(span.size));
    case JetType::Memo: {
        // An empty slot is an empty text, not NULL; longValue() would reject it for lacking a
        // header.
        if (span.size == 0)
            return QString();
        const QByteArray stored = longValue(column, bytes, span.size);
        return m_text.decode(reinterpret_cast<const std::uint8_t*>(stored.constData()),
                             static_cast<std::size_t>(stored.size()));
    }
    case JetType::Ole:
        if (span.size == 0)
            return QByteArray();
        return longValue(column, bytes, span.size);
    default:
        // Binary and the types this reader does not know: the stored bytes.
        return QByteArray(reinterpret_cast<const char*>(bytes), span.size);
    }
}

// Formats the types in the switch straight from their bytes, without building a Value. The checks
// and conversions mirror read(), so a change to how a type is read there has to be made here too.
void JetValueReader::appendFormatted(const JetColumn& column, const std::uint8_t* row,
                                     const JetValueSpan& span, const FieldDef& def, bool display,
                                     const ValueFormatter& formatter, TextBuffer& out) const
{
    // As read() makes the value and the formatter its text.
    if (column.type == JetType::Boolean) {
        formatter.appendBoolean(out, !span.null);
        return;
    }
    if (span.null)
        return;
    const std::uint8_t* bytes = row + span.start;
    const int width = JetTableDef::naturalWidth(column.type);
    if (width > 0 && span.size < width && !column.fixed)
        return;
    switch (column.type) {
    case JetType::Byte:
        formatter.appendNumber(out, bytes[0]);
        return;
    case JetType::Integer:
        formatter.appendNumber(out, JetBytes::i16(bytes));
        return;
    case JetType::Long:
    case 0x12:
        formatter.appendNumber(out, JetBytes::i32(bytes));
        return;
    case 0x13:
        formatter.appendNumber(out, JetBytes::i64(bytes));
        return;
    case JetType::Single:
        formatter.appendGeneral(out, static_cast<double>(JetBytes::f32(bytes)), def);
        return;
    case JetType::Double:
        formatter.appendGeneral(out, JetBytes::f64(bytes), def);
        return;
    case JetType::DateTime:
        formatter.appendDateTime(out, OleDate{JetBytes::f64(bytes)});
        return;
    case JetType::Currency:
        if (!display) {
            formatter.appendCurrency(out, Currency{JetBytes::i64(bytes)});
            return;
        }
        break;
    default:
        break;
    }
    const Value value = read(column, row, span);
    if (display)
        formatter.appendDisplayText(out, value, def);
    else
        formatter.appendText(out, value, def);
}

bool JetValueReader::readText(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                              QString& out) const
{
    return readTextInto(column, row, span, out);
}

bool JetValueReader::appendText(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                                TextBuffer& out) const
{
    return readTextInto(column, row, span, out);
}

std::size_t JetValueReader::textLengthBound(const JetColumn& column, const std::uint8_t* row,
                                            const JetValueSpan& span) const
{
    if (span.null || span.size == 0)
        return 0;
    const std::uint8_t* bytes = row + span.start;
    if (column.type == JetType::Text)
        return m_text.lengthBound(bytes, static_cast<std::size_t>(span.size));
    if (column.type == JetType::Memo && longValueHeaderValid(bytes, span.size) && bytes[3] == Inline)
        return m_text.lengthBound(bytes + LongValueHeader, JetBytes::u32(bytes) & 0x00FFFFFF);
    // Reached for memos stored outside the row and for malformed headers; neither can be bounded
    // from the slot.
    return std::numeric_limits<std::size_t>::max();
}

// Whatever is not Text is treated as a long value, so only Text and Memo columns may be passed in.
template <class Out>
bool JetValueReader::readTextInto(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                                  Out& out) const
{
    // out is left as it was, so a reused string still holds the previous text and the caller must
    // look at the result.
    if (span.null)
        return false;
    const std::uint8_t* bytes = row + span.start;
    if (column.type == JetType::Text) {
        m_text.decode(bytes, static_cast<std::size_t>(span.size), out);
        return true;
    }
    if (span.size == 0) {
        // An empty memo must clear a reused string, while a TextBuffer is appended to and keeps
        // what it has.
        if constexpr (std::is_same_v<Out, QString>)
            out.truncate(0);
        return true;
    }
    if (longValueHeaderValid(bytes, span.size) && bytes[3] == Inline) {
        // Short memos are kept in the row: decoded from there without a copy.
        m_text.decode(bytes + LongValueHeader, JetBytes::u32(bytes) & 0x00FFFFFF, out);
        return true;
    }
    if (longValueHeaderValid(bytes, span.size) && bytes[3] == SingleRow) {
        // A memo in one row of another page: decoded from that page, as longValue() checks it.
        const std::uint32_t length = JetBytes::u32(bytes) & 0x00FFFFFF;
        // part.data points into the page that part holds, so part has to live until decoding is
        // done.
        const LongValueRow part = longValueRow(column, JetBytes::u32(bytes + 4));
        if (static_cast<std::uint32_t>(part.size) < length)
            damagedLongValue(column, QStringLiteral("hodnota je kratšia, ako uvádza jej hlavička"));
        m_text.decode(part.data, length, out);
        return true;
    }
    const QByteArray stored = longValue(column, bytes, span.size);
    m_text.decode(reinterpret_cast<const std::uint8_t*>(stored.constData()),
                  static_cast<std::size_t>(stored.size()), out);
    return true;
}

QByteArray JetValueReader::longValue(const JetColumn& column, const std::uint8_t* slot, int size) const
{
    if (!longValueHeaderValid(slot, size))
        damagedLongValue(column, QStringLiteral("neplatná hlavička"));
    const std::uint32_t length = JetBytes::u32(slot) & 0x00FFFFFF;
    const std::uint8_t kind = slot[3];
    std::uint32_t pointer = JetBytes::u32(slot + 4);
    if (kind == Inline)
        return QByteArray(reinterpret_cast<const char*>(slot + LongValueHeader),
                          static_cast<qsizetype>(length));

    QByteArray value;
    value.reserve(static_cast<qsizetype>(length));
    std::unordered_set<std::uint32_t> visited;
    // The first pointer is followed whatever it is; 0 means the end only as a link read from a
    // row.
    do {
        // A chain from row A to B and back to A stops at the second A.
        if (!visited.insert(pointer).second)
            damagedLongValue(column, QStringLiteral("časti hodnoty tvoria slučku"));
        const LongValueRow row = longValueRow(column, pointer);
        const std::uint8_t* part = row.data;
        const int partSize = row.size;
        if (kind == SingleRow) {
            // The header's length, not the row's: a long-value row can be longer than its value.
            if (static_cast<std::uint32_t>(partSize) < length)
                damagedLongValue(column, QStringLiteral("hodnota je kratšia, ako uvádza jej hlavička"));
            value.append(reinterpret_cast<const char*>(part), static_cast<qsizetype>(length));
            return value;
        }
        // For a value of 10 bytes, rows of 10 and 8 bytes give chunks of 6 and 4 and end exactly
        // at the length. A second row of 9 bytes would make 11, which is rejected before the
        // append.
        const int chunk = partSize - ChainLinkSize;
        if (chunk <= 0 ||
            static_cast<std::uint64_t>(value.size()) + static_cast<std::uint64_t>(chunk) > length)
            damagedLongValue(column, QStringLiteral("časti hodnoty nezodpovedajú jej dĺžke"));
        value.append(reinterpret_cast<const char*>(part + ChainLinkSize), chunk);
        pointer = JetBytes::u32(part);
    } while (pointer != 0);
    // libmdb and mdb-reader return a short chain's bytes as if they were the value; a value that
    // lost parts must not pass for the whole one.
    if (static_cast<std::uint32_t>(value.size()) != length)
        damagedLongValue(column, QStringLiteral("hodnota je kratšia, ako uvádza jej hlavička"));
    return value;
}

JetValueReader::LongValueRow JetValueReader::longValueRow(const JetColumn& column,
                                                          std::uint32_t pointer) const
{
    // The low byte is the row and the rest the page: 0x00012A03 means page 298, row 3.
    const std::uint32_t pageNumber = pointer >> 8;
    const int rowNumber = static_cast<int>(pointer & 0xFF);
    if (!m_pages.contains(pageNumber))
        damagedLongValue(column, QStringLiteral("odkaz za koniec súboru"));
    // The result itself holds the page, so data stays valid even if a later read pushes the page
    // out of the cache.
    LongValueRow row{m_pages.page(pageNumber)};
    const std::uint8_t* data = row.page->data();
    JetDataPage::RowBounds bounds;
    // The order matters: the row count means something only on a data page, and the bounds only
    // for a row that exists.
    if (data[0] != JetDataPage::DataPageType || rowNumber >= JetDataPage::rowCount(m_format, data) ||
        !JetDataPage::rowBounds(m_format, data, rowNumber, bounds))
        damagedLongValue(column, QStringLiteral("odkaz na neexistujúci riadok"));
    row.data = data + bounds.start;
    row.size = bounds.end - bounds.start;
    return row;
}

void JetValueReader::damagedLongValue(const JetColumn& column, const QString& why) const
{
    JetErrors::damagedTable(
        m_table, QStringLiteral("dlhá hodnota v stĺpci „%1“ sa nedá prečítať (%2)").arg(column.name, why));
}

QString JetValueReader::guidText(const std::uint8_t* b)
{
    // The first three groups are little-endian numbers, the last eight bytes are printed as
    // stored: 78 56 34 12 at the start prints as 12345678.
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", JetBytes::u32(b),
                             JetBytes::u16(b + 4), JetBytes::u16(b + 6), b[8], b[9], b[10], b[11], b[12],
                             b[13], b[14], b[15]);
}

// Reads 17 bytes, the sign byte and four words. Words 0, 0, 0, 12345 with scale 2 give 123.45; the
// division is done in long double and the result rounded to double at the end.
double JetValueReader::numericValue(const std::uint8_t* bytes, int scale)
{
    // The most significant word comes first, each word little-endian.
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | JetBytes::u32(bytes + 1 + 4 * word);
    long double value = static_cast<long double>(magnitude);
    if (scale > 0)
        value /= std::pow(10.0L, static_cast<long double>(scale));
    if (bytes[0] & 0x80)
        value = -value;
    return static_cast<double>(value);
}
