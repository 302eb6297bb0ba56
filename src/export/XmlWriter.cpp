#include "XmlWriter.h"

#include "DataSet.h"
#include "DataSetWalk.h"
#include "OutputBuffer.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class Context { Text, Attribute };

void appendUtf8(char*& dst, char32_t c)
{
    if (c < 0x80) {
        *dst++ = char(c);
    } else if (c < 0x800) {
        *dst++ = char(0xC0 | (c >> 6));
        *dst++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *dst++ = char(0xE0 | (c >> 12));
        *dst++ = char(0x80 | ((c >> 6) & 0x3F));
        *dst++ = char(0x80 | (c & 0x3F));
    } else {
        *dst++ = char(0xF0 | (c >> 18));
        *dst++ = char(0x80 | ((c >> 12) & 0x3F));
        *dst++ = char(0x80 | ((c >> 6) & 0x3F));
        *dst++ = char(0x80 | (c & 0x3F));
    }
}

void appendLiteral(char*& dst, const char* literal)
{
    while (*literal)
        *dst++ = *literal++;
}

/// The ASCII characters that are not written as themselves in text or in an attribute.
constexpr auto Special = [] {
    std::array<bool, 128> special{};
    for (int c = 0; c < 0x20; ++c)
        special[c] = true;
    special['&'] = special['<'] = special['>'] = special['"'] = true;
    return special;
}();

/// Writes text as UTF-8 with the markup characters escaped at dst, which has room for
/// MostBytesPerUnit bytes a UTF-16 unit; returns the end. In element text every line break
/// (CR LF, LF or CR) becomes CR LF; in an attribute line breaks and tabs become character
/// references so that a reader gets them back. Characters that XML 1.0 cannot carry at all
/// (most control characters, unpaired surrogates) become U+FFFD.
char* putEscaped(char* dst, QStringView text, Context context)
{
    const qsizetype n = text.size();
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80 && !Special[u]) {
            *dst++ = char(u);
            continue;
        }
        if (u < 0x80) {
            switch (u) {
            case u'&':
                appendLiteral(dst, "&amp;");
                continue;
            case u'<':
                appendLiteral(dst, "&lt;");
                continue;
            case u'>':
                if (context == Context::Text)
                    appendLiteral(dst, "&gt;");
                else
                    *dst++ = '>';
                continue;
            case u'"':
                if (context == Context::Attribute)
                    appendLiteral(dst, "&quot;");
                else
                    *dst++ = '"';
                continue;
            case u'\r':
                if (context == Context::Text) {
                    if (i + 1 < n && src[i + 1] == u'\n')
                        ++i;
                    appendLiteral(dst, "\r\n");
                } else {
                    appendLiteral(dst, "&#13;");
                }
                continue;
            case u'\n':
                appendLiteral(dst, context == Context::Text ? "\r\n" : "&#10;");
                continue;
            case u'\t':
                if (context == Context::Text)
                    *dst++ = '\t';
                else
                    appendLiteral(dst, "&#9;");
                continue;
            default:
                if (u < 0x20)
                    appendUtf8(dst, 0xFFFD);
                else
                    *dst++ = char(u);
                continue;
            }
        }
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                appendUtf8(dst, QChar::surrogateToUcs4(u, src[i + 1]));
                ++i;
            } else {
                appendUtf8(dst, 0xFFFD);
            }
        } else if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
            appendUtf8(dst, 0xFFFD);
        } else {
            appendUtf8(dst, u);
        }
    }
    return dst;
}

/// No UTF-16 unit takes more than the 6 bytes of "&quot;".
constexpr qsizetype MostBytesPerUnit = 6;

void appendEscaped(OutputBuffer& out, QStringView text, Context context)
{
    out.commit(putEscaped(out.reserve(MostBytesPerUnit * text.size()), text, context));
}

/// The UTF-8 of the characters below U+0180 that element text holds as they are: ASCII other
/// than the markup characters, line breaks and control characters (a tab stays), and the
/// two-byte Latin-1 and Latin Extended-A letters of Central European texts.
struct PlainUtf8
{
    static constexpr char16_t Limit = 0x180;
    std::array<std::array<char, 2>, Limit> bytes{};
    std::array<quint8, Limit> length{}; ///< 0: not held as it is

    constexpr PlainUtf8()
    {
        for (char16_t u = 0; u < Limit; ++u) {
            if (u >= 0x80) {
                bytes[u] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
                length[u] = 2;
            } else if (u == u'\t' || (!Special[u]) || u == u'"') {
                bytes[u] = {char(u), 0};
                length[u] = 1;
            }
        }
    }
};
constexpr PlainUtf8 Plain;

#if defined(__SSE2__)
/// Per character of `chars` (eight, or the first four of them), both bits of its bytes set where it
/// is ASCII that element text holds as it is.
int plainMask(__m128i chars)
{
    const __m128i ascii =
        _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
    const __m128i markup = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'&')),
                                                     _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'<'))),
                                        _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'>')));
    const __m128i printable = _mm_or_si128(_mm_cmpgt_epi16(chars, _mm_set1_epi16(0x1F)),
                                           _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'\t')));
    return _mm_movemask_epi8(_mm_andnot_si128(markup, _mm_and_si128(ascii, printable)));
}
#endif

/// putEscaped(dst, text, Context::Text), by the table where the characters are in it.
char* putElementText(char* dst, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t* src = text.utf16();
    qsizetype i = 0;
    // One character by the table; false for one that is not in it.
    const auto plain = [&](qsizetype at) {
        const char16_t u = src[at];
        if (u >= PlainUtf8::Limit || Plain.length[u] == 0)
            return false;
        std::memcpy(dst, Plain.bytes[u].data(), 2);
        dst += Plain.length[u];
        return true;
    };
#if defined(__SSE2__)
    // The ASCII held as it is, eight (then four) characters at a time: all of them are written,
    // and the bytes after the first that is not are written again from there; each character
    // has room for more bytes than that.
    while (n - i >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const int mask = plainMask(chars);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(chars, chars));
        const int run = std::countr_one(unsigned(mask)) / 2;
        dst += run;
        i += run;
        if (run < 8) {
            if (!plain(i))
                return putEscaped(dst, text.sliced(i), Context::Text);
            ++i;
        }
    }
    if (n - i >= 4) {
        const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(chars, chars));
        const int run = std::countr_one(unsigned(plainMask(chars) & 0xFF)) / 2;
        dst += run;
        i += run;
    }
#endif
    for (; i < n; ++i) {
        if (!plain(i))
            return putEscaped(dst, text.sliced(i), Context::Text);
    }
    return dst;
}

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u' ' && u != u'\t' && u != u'\r' && u != u'\n')
            return false;
    }
    return true;
}

QString invalidName(const QString& what, const QString& name)
{
    return QStringLiteral("%1 „%2“ nie je platný názov XML.").arg(what, name);
}

/// Bytes written often and copied in blocks of 32: they are followed by zeros up to a whole block,
/// and whatever they are written to has room for one block more.
class Padded
{
public:
    static constexpr qsizetype Block = 32;

    explicit Padded(const QByteArray& bytes) : m_size(bytes.size())
    {
        m_bytes.resize(std::max<qsizetype>(1, (bytes.size() + Block - 1) / Block) * Block, '\0');
        std::memcpy(m_bytes.data(), bytes.constData(), std::size_t(bytes.size()));
    }
    qsizetype size() const { return m_size; }
    char* put(char* dst) const
    {
        std::memcpy(dst, m_bytes.data(), Block);
        for (qsizetype k = Block; k < m_size; k += Block)
            std::memcpy(dst + k, m_bytes.data() + k, Block);
        return dst + m_size;
    }

private:
    QByteArray m_bytes;
    qsizetype m_size;
};

/// The tags of one field as a record has them, built once per export: what comes before its
/// value (its opening tag, or its empty-element tag for a blank value), with the closing tag of
/// the field before it where that one had a value, and at the first field the record's tag.
struct FieldTags
{
    Padded open;            ///< "    <Name>"
    Padded openAfterValue;  ///< "</Previous>" CR LF "    <Name>"
    Padded empty;           ///< "    <Name/>" CR LF
    Padded emptyAfterValue; ///< "</Previous>" CR LF "    <Name/>" CR LF
};

void append(OutputBuffer& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), bytes.size());
}

template <qsizetype N> char* put(char* dst, const char (&literal)[N])
{
    std::memcpy(dst, literal, N - 1);
    return dst + N - 1;
}

} // namespace

XmlWriter::XmlWriter(DataSet& dataSet, XmlElement root) : m_dataSet(dataSet), m_root(std::move(root)) {}

bool XmlWriter::check()
{
    m_error.clear();
    if (!XmlElement::isValidName(m_root.name())) {
        m_error = invalidName(QStringLiteral("Koreňový prvok"), m_root.name());
        return false;
    }
    for (const XmlElement::Attribute& attribute : m_root.attributes()) {
        if (!XmlElement::isValidName(attribute.first)) {
            m_error = invalidName(QStringLiteral("Atribút"), attribute.first);
            return false;
        }
    }
    const int fieldCount = m_dataSet.fieldCount();
    for (int f = 0; f < fieldCount; ++f) {
        const QString& name = m_dataSet.fieldDef(f).name;
        if (!XmlElement::isValidName(name)) {
            m_error = invalidName(QStringLiteral("Pole"), name);
            return false;
        }
    }
    return true;
}

bool XmlWriter::write(QIODevice& device)
{
    if (!check())
        return false;

    const int fieldCount = m_dataSet.fieldCount();
    const QByteArray recordStart = "  <zaznam>\r\n";
    const QByteArray recordEnd = "  </zaznam>\r\n";
    std::vector<FieldTags> tags;
    tags.reserve(fieldCount);
    // The bytes of a record other than its values' texts, at most, and a block for the last tag.
    qsizetype recordTags = recordStart.size() + recordEnd.size() + Padded::Block;
    QByteArray close; // of the field before
    for (int f = 0; f < fieldCount; ++f) {
        const QByteArray name = m_dataSet.fieldDef(f).name.toUtf8();
        const QByteArray start = f == 0 ? recordStart : QByteArray();
        const QByteArray open = "    <" + name + '>';
        const QByteArray empty = "    <" + name + "/>\r\n";
        tags.push_back(
            {Padded(start + open), Padded(close + open), Padded(start + empty), Padded(close + empty)});
        close = "</" + name + ">\r\n";
        recordTags += std::max(open.size() + close.size(), empty.size());
    }
    const Padded closeRecord(close + recordEnd);
    const Padded endRecord(recordEnd);

    DataSetWalk walk(m_dataSet);
    OutputBuffer out(device);
    out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<");
    append(out, m_root.name().toUtf8());
    for (const XmlElement::Attribute& attribute : m_root.attributes()) {
        out.append(' ');
        append(out, attribute.first.toUtf8());
        out.append("=\"");
        appendEscaped(out, attribute.second, Context::Attribute);
        out.append('"');
    }

    const int rows = m_dataSet.recordCount();
    if (rows == 0) {
        out.append("/>\r\n");
    } else {
        out.append(">\r\n");
        // The device's error ends the walk: no record after it is read.
        const bool complete = walk.readAll(
            [&](std::span<const QStringView> texts) {
                // Room for the whole record at once.
                qsizetype length = recordTags;
                for (const QStringView text : texts)
                    length += MostBytesPerUnit * text.size();
                char* dst = out.reserve(length);
                if (fieldCount == 0) {
                    dst = put(dst, "  <zaznam/>\r\n");
                } else {
                    bool afterValue = false;
                    for (int f = 0; f < fieldCount; ++f) {
                        const QStringView text = texts[std::size_t(f)];
                        const FieldTags& tag = tags[std::size_t(f)];
                        if (isBlank(text)) {
                            dst = (afterValue ? tag.emptyAfterValue : tag.empty).put(dst);
                            afterValue = false;
                        } else {
                            dst = (afterValue ? tag.openAfterValue : tag.open).put(dst);
                            dst = putElementText(dst, text);
                            afterValue = true;
                        }
                    }
                    dst = (afterValue ? closeRecord : endRecord).put(dst);
                }
                out.commit(dst);
                return DataSetWalk::afterRecord(out);
            },
            m_betweenBatches);
        if (!complete) {
            m_error = out.errorString();
            return false;
        }
        out.append("</");
        append(out, m_root.name().toUtf8());
        out.append(">\r\n");
    }
    if (!out.flush()) {
        m_error = out.errorString();
        return false;
    }
    walk.restore();
    return true;
}
