#include "DelimitedWriter.h"

#include "DataSetWalk.h"
#include "OutputBuffer.h"

#include <Cp1250.h>

#include <QIODevice>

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

    // The device's error ends the walk: no record after it is read.
    const bool complete = walk.readAll(
        [&](std::span<const QStringView> texts) {
            for (int f = 0; f < fieldCount; ++f) {
                if (f > 0)
                    out.append(m_separator);
                appendEncoded(out, texts[std::size_t(f)], true, m_separator);
            }
            endLine();
            if (!out.full())
                return DataSetWalk::Next::Record;
            return out.flush() ? DataSetWalk::Next::Pause : DataSetWalk::Next::Stop;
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
