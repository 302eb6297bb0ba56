#include "DelimitedWriter.h"

#include "DataSetWalk.h"
#include "OutputBuffer.h"

#include <Cp1250.h>

#include <QIODevice>
#include <array>

namespace {

/// Appends text as Windows-1250 bytes. In a value (clean == true) the separator becomes "_" and
/// LF and CR are dropped; the bytes are compared after encoding, so a separator that is itself
/// the "?" of a missing character replaces that too.
void appendEncoded(OutputBuffer& out, QStringView text, bool clean, char separator)
{
    const qsizetype n = text.size();
    char* dst = out.reserve(n);
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80 && u != char16_t(static_cast<unsigned char>(separator)) && u != u'\n' && u != u'\r') {
            *dst++ = char(u);
            continue;
        }
        char b;
        if (u < 0x80) {
            b = char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            b = '?';
            ++i;
        } else {
            b = Cp1250::encodeChar(u);
        }
        if (clean) {
            if (b == separator)
                b = '_';
            else if (b == '\n' || b == '\r')
                continue;
        }
        *dst++ = b;
    }
    out.commit(dst);
}

/// The bytes appendEncoded writes in a value for the characters below U+0180 (ASCII, Latin-1 and
/// the Latin Extended-A letters of Central European texts): the byte, or -1 for none.
class ValueBytes
{
public:
    static constexpr char16_t Limit = 0x180;

    explicit ValueBytes(char separator)
    {
        for (char16_t u = 0; u < Limit; ++u) {
            const char b = Cp1250::encodeChar(u);
            m_bytes[u] = b == separator             ? qint16('_')
                         : (b == '\n' || b == '\r') ? qint16(-1)
                                                    : qint16(static_cast<unsigned char>(b));
        }
    }

    /// appendEncoded(out, text, true, separator), by the table where it can.
    void append(OutputBuffer& out, QStringView text, char separator) const
    {
        const qsizetype n = text.size();
        const char16_t* src = text.utf16();
        qsizetype i = 0;
        for (; i < n && src[i] < Limit; ++i) {
        }
        if (i < n) {
            // A rarer character: the general way for the whole text.
            appendEncoded(out, text, true, separator);
            return;
        }
        char* dst = out.reserve(n);
        for (i = 0; i < n; ++i) {
            const qint16 b = m_bytes[src[i]];
            *dst = char(b);
            dst += b >= 0 ? 1 : 0;
        }
        out.commit(dst);
    }

private:
    std::array<qint16, Limit> m_bytes{};
};

} // namespace

DelimitedWriter::DelimitedWriter(DataSet& dataSet, bool header, bool trailingSeparator, char separator)
    : m_dataSet(dataSet), m_header(header), m_trailingSeparator(trailingSeparator), m_separator(separator)
{}

bool DelimitedWriter::write(QIODevice& device)
{
    m_error.clear();
    DataSetWalk walk(m_dataSet);

    const int fieldCount = m_dataSet.fieldCount();
    OutputBuffer out(device);
    const auto endLine = [&] {
        if (m_trailingSeparator)
            out.append(m_separator);
        out.append("\r\n");
    };

    if (m_header) {
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.append(m_separator);
            appendEncoded(out, m_dataSet.fieldDef(f).name, false, m_separator);
        }
        endLine();
    }

    const ValueBytes valueBytes(m_separator);
    // The device's error ends the walk: no record after it is read.
    const bool complete = walk.readAll(
        [&](std::span<const QStringView> texts) {
            for (int f = 0; f < fieldCount; ++f) {
                if (f > 0)
                    out.append(m_separator);
                valueBytes.append(out, texts[std::size_t(f)], m_separator);
            }
            endLine();
            return DataSetWalk::afterRecord(out);
        },
        m_betweenBatches);
    if (!complete) {
        m_error = out.errorString();
        return false;
    }
    if (!out.flush()) {
        m_error = out.errorString();
        return false;
    }
    walk.restore();
    return true;
}
