#pragma once

#include "JetFile.h"
#include "PageReader.h"
#include "Value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class JetTextDecoder;
class TextBuffer;
class ValueFormatter;
struct FieldDef;
struct JetColumnLayout;
struct JetFormat;
struct JetValueSpan;

/// Decodes stored values into Value: numbers and dates as stored, text through the text decoder,
/// memo and OLE values from wherever their long-value header points (in the row, one long-value
/// row, or a chain of them), whole.
class JetValueReader
{
public:
    JetValueReader(PageReader& pages, const JetFormat& format, const JetTextDecoder& text,
                   const QString& table);

    /// The value of `column` whose bytes `span` locates in `row`. Throws DataError when a long
    /// value cannot be read whole.
    Value read(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span) const;
    /// The text of a Text or Memo value into `out`, reusing its memory; false when it is NULL.
    bool readText(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                  QString& out) const;
    /// The same at the end of `out`; nothing appended when it is NULL.
    bool appendText(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                    TextBuffer& out) const;
    /// What `formatter` makes of read(column, row, span) as the value of field `def` (see
    /// JetRow::appendFormatted) at the end of `out`: numbers, dates and Yes/No formatted from the
    /// stored bytes, other values through read().
    void appendFormatted(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                         const FieldDef& def, bool display, const ValueFormatter& formatter,
                         TextBuffer& out) const;

    /// At most how many characters the text of a Text or Memo value has, from its stored bytes
    /// alone: 0 for NULL. A memo kept outside the row counts as of any length, so that it is read
    /// (and a damaged one reported) as before.
    std::size_t textLengthBound(const JetColumn& column, const std::uint8_t* row,
                                const JetValueSpan& span) const;

    /// The 12-byte header of a memo or OLE value in a row of `size` bytes describes a value
    /// that can be read (known storage kind, inline length within the row).
    static bool longValueHeaderValid(const std::uint8_t* slot, int size);

    /// A replication id as text: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
    static QString guidText(const std::uint8_t* bytes);
    /// A Decimal (numeric) value: sign byte and a 96-bit magnitude in four 32-bit words, scaled.
    static double numericValue(const std::uint8_t* bytes, int scale);

private:
    template <class Out>
    bool readTextInto(const JetColumn& column, const std::uint8_t* row, const JetValueSpan& span,
                      Out& out) const;
    QByteArray longValue(const JetColumn& column, const std::uint8_t* slot, int size) const;
    /// The row a long-value pointer names, checked: its page (held for as long as the result
    /// lives) and where the row lies on it.
    struct LongValueRow
    {
        PageReader::Page page;
        const std::uint8_t* data = nullptr;
        int size = 0;
    };
    LongValueRow longValueRow(const JetColumn& column, std::uint32_t pointer) const;
    [[noreturn]] void damagedLongValue(const JetColumn& column, const QString& why) const;

    PageReader& m_pages;
    const JetFormat& m_format;
    const JetTextDecoder& m_text;
    const QString& m_table;
};
