#include "XmlWriter.h"

#include "DataSet.h"
#include "DataSetWalk.h"
#include "OutputBuffer.h"

#include <QIODevice>
#include <array>
#include <cstring>
#include <vector>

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

/// Appends text as UTF-8 with the markup characters escaped. In element text every line break
/// (CR LF, LF or CR) becomes CR LF; in an attribute line breaks and tabs become character
/// references so that a reader gets them back. Characters that XML 1.0 cannot carry at all
/// (most control characters, unpaired surrogates) become U+FFFD.
void appendEscaped(OutputBuffer& out, QStringView text, Context context)
{
    const qsizetype n = text.size();
    // No UTF-16 unit takes more than the 6 bytes of "&quot;".
    char* dst = out.reserve(6 * n);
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
    out.commit(dst);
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

/// appendEscaped(out, text, Context::Text), by the table where every character of text is in it.
void appendElementText(OutputBuffer& out, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t* src = text.utf16();
    qsizetype i = 0;
    for (; i < n && src[i] < PlainUtf8::Limit && Plain.length[src[i]] != 0; ++i) {
    }
    if (i < n) {
        appendEscaped(out, text, Context::Text);
        return;
    }
    char* dst = out.reserve(2 * n);
    for (i = 0; i < n; ++i) {
        const char16_t u = src[i];
        std::memcpy(dst, Plain.bytes[u].data(), 2);
        dst += Plain.length[u];
    }
    out.commit(dst);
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

/// The bytes that frame one field's value, built once per export.
struct FieldTags
{
    QByteArray open;  ///< "    <Name>"
    QByteArray close; ///< "</Name>" CR LF
    QByteArray empty; ///< "    <Name/>" CR LF
};

void append(OutputBuffer& out, const QByteArray& bytes)
{
    out.append(bytes.constData(), bytes.size());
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
    std::vector<FieldTags> tags;
    tags.reserve(fieldCount);
    for (int f = 0; f < fieldCount; ++f) {
        const QByteArray name = m_dataSet.fieldDef(f).name.toUtf8();
        tags.push_back({"    <" + name + '>', "</" + name + ">\r\n", "    <" + name + "/>\r\n"});
    }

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
                if (fieldCount == 0) {
                    out.append("  <zaznam/>\r\n");
                } else {
                    out.append("  <zaznam>\r\n");
                    for (int f = 0; f < fieldCount; ++f) {
                        const QStringView text = texts[std::size_t(f)];
                        const FieldTags& tag = tags[std::size_t(f)];
                        if (isBlank(text)) {
                            append(out, tag.empty);
                        } else {
                            append(out, tag.open);
                            appendElementText(out, text);
                            append(out, tag.close);
                        }
                    }
                    out.append("  </zaznam>\r\n");
                }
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
