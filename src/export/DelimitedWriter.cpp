#include "DelimitedWriter.h"

#include "DataSetWalk.h"
#include "OutputBuffer.h"
#include "ValueTexts.h"

#include <Cp1250.h>

#include <QIODevice>
#include <vector>

namespace {

/// Appends text as Windows-1250 bytes. In a value (clean == true) the separator becomes "_" and
/// LF and CR are dropped; the bytes are compared after encoding, so a separator that is itself
/// the "?" of a missing character replaces that too.
void appendEncoded(OutputBuffer& out, const QString& text, bool clean, char separator)
{
    const qsizetype n = text.size();
    char* dst = out.reserve(n);
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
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
    std::vector<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(m_dataSet.fieldDef(f));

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
            appendEncoded(out, fields[f].name, false, m_separator);
        }
        endLine();
    }

    ValueTexts texts;
    const int rows = m_dataSet.recordCount();
    for (int row = 0; row < rows; ++row) {
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.append(m_separator);
            appendEncoded(out, texts.text(m_dataSet.valueAt(row, f), fields[f]), true, m_separator);
        }
        endLine();
        if (!out.flushIfFull()) {
            m_error = out.errorString();
            return false;
        }
        if (m_afterRecord)
            m_afterRecord();
    }
    if (!out.flush()) {
        m_error = out.errorString();
        return false;
    }
    walk.restore();
    return true;
}
