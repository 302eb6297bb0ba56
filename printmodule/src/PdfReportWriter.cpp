#include "PdfReportWriter.h"

#include "PdfFontFace.h"
#include "StreamCompressor.h"
#include "TextPainter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QGlyphRun>
#include <QIODevice>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Objects at fixed numbers; pages and fonts follow.
constexpr int CatalogObject = 1;
constexpr int PageTreeObject = 2;
constexpr int ResourcesObject = 3;
constexpr int InfoObject = 4;

constexpr qsizetype FlushSize = 1 << 20;
// Level 1 compresses page contents (a few operators repeated) nearly as well as the default
// level at a fraction of the time.
constexpr int CompressionLevel = 1;
constexpr int FontCompressionLevel = 6;

/// Positions in hundredths of a point: finer than any printer resolves.
long long hundredths(double points)
{
    return std::llround(points * 100);
}

// Room for the longest number writeHundredths() writes: a sign, 18 digits, a point and two decimals.
constexpr std::size_t NumberRoom = 24;

/// Writes the value in hundredths as a decimal number ("12.5", "-3", "0.07"); returns the end.
char* writeHundredths(char* out, long long value)
{
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (value < 0)
        *out++ = '-';
    char digits[20];
    int length = 0;
    unsigned long long whole = magnitude / 100;
    do {
        digits[length++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (length > 0)
        *out++ = digits[--length];
    const int fraction = int(magnitude % 100);
    if (fraction != 0) {
        *out++ = '.';
        *out++ = char('0' + fraction / 10);
        if (fraction % 10 != 0)
            *out++ = char('0' + fraction % 10);
    }
    return out;
}

void appendHundredths(std::string& out, long long value)
{
    char number[NumberRoom];
    out.append(number, writeHundredths(number, value));
}

void appendNumber(std::string& out, double value)
{
    appendHundredths(out, hundredths(value));
}

void appendColour(std::string& out, QRgb colour)
{
    appendNumber(out, qRed(colour) / 255.0);
    out.push_back(' ');
    appendNumber(out, qGreen(colour) / 255.0);
    out.push_back(' ');
    appendNumber(out, qBlue(colour) / 255.0);
}

/// One byte in a literal string, escaped where the string's syntax needs it; returns the end.
char* writeStringByte(char* out, char byte)
{
    switch (byte) {
    case '(':
    case ')':
    case '\\':
        *out++ = '\\';
        *out++ = byte;
        break;
    case '\r':
        *out++ = '\\';
        *out++ = 'r';
        break;
    case '\n':
        *out++ = '\\';
        *out++ = 'n';
        break;
    default:
        *out++ = byte;
    }
    return out;
}

// The most a glyph takes in a literal string: both bytes escaped.
constexpr std::size_t GlyphRoom = 4;

/// A glyph's two bytes in a literal string; returns the end.
char* writeGlyph(char* out, quint16 glyph)
{
    return writeStringByte(writeStringByte(out, char(glyph >> 8)), char(glyph & 0xff));
}

void appendGlyph(std::string& out, quint16 glyph)
{
    char bytes[GlyphRoom];
    out.append(bytes, writeGlyph(bytes, glyph));
}

void appendLiteral(char*& out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    out += text.size();
}

QByteArray textString(const QString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out = "<FEFF";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(digits[(u >> shift) & 0xf]);
    }
    return out + '>';
}

/// The six capital letters that mark an embedded subset, taken from the subset's own bytes: the
/// same report gives the same tags, a different subset of the same face another.
QByteArray subsetTag(const QByteArray& program)
{
    const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Md5);
    QByteArray tag(6, 'A');
    for (int at = 0; at < 6; ++at)
        tag[at] = char('A' + uchar(digest[at]) % 26);
    return tag;
}

} // namespace

PdfReportWriter::PdfReportWriter(QIODevice& device, const QSizeF& pageUnits, const QSizeF& pagePoints)
    : m_device(device),
      m_scale(std::min(pagePoints.width() / pageUnits.width(), pagePoints.height() / pageUnits.height())),
      m_paper(pagePoints), m_offsets(InfoObject, 0),
      m_compressor(std::make_unique<StreamCompressor>(CompressionLevel))
{
    m_buffer.reserve(2 * FlushSize);
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

PdfReportWriter::~PdfReportWriter() = default;

int PdfReportWriter::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size());
}

void PdfReportWriter::beginObject(int object)
{
    m_offsets[std::size_t(object) - 1] = m_written + m_buffer.size();
    write(QByteArray::number(object) + " 0 obj\n");
}

void PdfReportWriter::write(const QByteArray& bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= FlushSize)
        flush();
}

void PdfReportWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (!m_failed && m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_written += m_buffer.size();
    m_buffer.resize(0); // keeps its capacity for the next pages
}

void PdfReportWriter::writeStream(int object, QByteArrayView data, const StreamCompressor& compressor,
                                  qsizetype unpackedLength)
{
    const QByteArray packed = compressor.compress(data);
    if (packed.isEmpty())
        m_failed = true; // out of memory: the file could not be finished
    beginObject(object);
    QByteArray dictionary = "<< /Length " + QByteArray::number(packed.size());
    if (unpackedLength >= 0)
        dictionary += " /Length1 " + QByteArray::number(unpackedLength);
    write(dictionary + " /Filter /FlateDecode >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

void PdfReportWriter::beginPage()
{
    m_content.clear();
    m_inText = false;
    m_currentFace = -1;
    m_currentSize = -1;
    m_fill = qRgb(0, 0, 0);
    m_stroke = qRgb(0, 0, 0);
    m_lineWidth = -1;
}

void PdfReportWriter::endPage()
{
    endText();
    const int content = newObject();
    writeStream(content, QByteArrayView(m_content.data(), qsizetype(m_content.size())), *m_compressor);
    const int page = newObject();
    m_pages.push_back(page);
    std::string size;
    appendNumber(size, m_paper.width());
    size += ' ';
    appendNumber(size, m_paper.height());
    const QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                  QByteArray::fromStdString(size) + "] /Resources 3 0 R /Contents " +
                                  QByteArray::number(content) + " 0 R >>\nendobj\n";
    beginObject(page);
    write(dictionary);
}

bool PdfReportWriter::finish(const QString& title, const QString& creator, const QDateTime& created)
{
    QByteArray fonts;
    const StreamCompressor fontCompressor(FontCompressionLevel);
    for (std::size_t face = 0; face < m_faces.size(); ++face) {
        PdfFontFace& font = *m_faces[face];
        const QByteArray program = font.fontFile();
        font.setTag(subsetTag(program));
        const int type0 = newObject();
        const int descendant = newObject();
        const int descriptor = newObject();
        const int file = newObject();
        const int toUnicode = newObject();
        beginObject(type0);
        write(font.type0Font(descendant, toUnicode) + "\nendobj\n");
        beginObject(descendant);
        write(font.cidFont(descriptor) + "\nendobj\n");
        beginObject(descriptor);
        write(font.descriptor(file) + "\nendobj\n");
        writeStream(file, program, fontCompressor, program.size());
        writeStream(toUnicode, font.toUnicode(), *m_compressor);
        fonts += "/F" + QByteArray::number(face) + ' ' + QByteArray::number(type0) + " 0 R ";
    }
    beginObject(ResourcesObject);
    write("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");

    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    beginObject(PageTreeObject);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size()) +
          " >>\nendobj\n");

    const QByteArray info =
        "<< /Title " + textString(title) + " /Creator " + textString(creator) +
        " /CreationDate (D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
        "Z) >>";
    beginObject(InfoObject);
    write(info + "\nendobj\n");
    beginObject(CatalogObject);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

    const qint64 xref = m_written + m_buffer.size();
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : m_offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    // The file's identifier as the PDF reference suggests making it, from the time, the size and
    // the document information, with the place of every object standing for the size: nothing of
    // chance in it, so the same report written twice is the same file.
    QCryptographicHash digest(QCryptographicHash::Md5);
    digest.addData(info);
    digest.addData(table);
    const QByteArray id = '<' + digest.result().toHex().toUpper() + '>';
    write("trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root 1 0 R /Info 4 0 R /ID [" +
          id + ' ' + id + "] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    flush();
    return !m_failed;
}

void PdfReportWriter::appendX(double x)
{
    appendNumber(m_content, x * m_scale);
}

void PdfReportWriter::appendY(double y)
{
    appendNumber(m_content, m_paper.height() - y * m_scale);
}

void PdfReportWriter::setFill(const QColor& colour)
{
    const QRgb rgb = colour.rgb();
    if (rgb == m_fill)
        return;
    m_fill = rgb;
    appendColour(m_content, rgb);
    m_content += " rg\n";
}

void PdfReportWriter::endText()
{
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

void PdfReportWriter::fillRect(const QRectF& rect, const QColor& colour)
{
    endText();
    setFill(colour);
    appendX(rect.left());
    m_content += ' ';
    appendY(rect.bottom());
    m_content += ' ';
    appendNumber(m_content, rect.width() * m_scale);
    m_content += ' ';
    appendNumber(m_content, rect.height() * m_scale);
    m_content += " re f\n";
}

void PdfReportWriter::drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width)
{
    endText();
    const QRgb rgb = colour.rgb();
    if (rgb != m_stroke) {
        m_stroke = rgb;
        appendColour(m_content, rgb);
        m_content += " RG\n";
    }
    if (width != m_lineWidth) {
        m_lineWidth = width;
        appendNumber(m_content, width * m_scale);
        m_content += " w\n";
    }
    appendX(from.x());
    m_content += ' ';
    appendY(from.y());
    m_content += " m ";
    appendX(to.x());
    m_content += ' ';
    appendY(to.y());
    m_content += " l S\n";
}

int PdfReportWriter::faceFor(const QRawFont& font)
{
    for (std::size_t face = 0; face < m_faces.size(); ++face) {
        if (m_faces[face]->isFace(font))
            return int(face);
    }
    if (!PdfFontFace::canEmbed(font))
        throw UnsupportedFont();
    m_faces.push_back(std::make_unique<PdfFontFace>(font));
    return int(m_faces.size()) - 1;
}

const PdfReportWriter::FontUse& PdfReportWriter::fontFor(const TextPainter& font)
{
    // Cells of one column follow each other in one font: the last one is looked up first.
    if (&font != m_lastFont) {
        auto found = m_fontUses.constFind(&font);
        if (found == m_fontUses.constEnd()) {
            const QRawFont raw = QRawFont::fromFont(font.font());
            found = m_fontUses.insert(&font, FontUse{faceFor(raw), raw.pixelSize() * m_scale});
        }
        m_lastUse = *found;
        m_lastFont = &font;
    }
    return m_lastUse;
}

void PdfReportWriter::selectFont(int face, double size)
{
    if (face == m_currentFace && size == m_currentSize)
        return;
    m_currentFace = face;
    m_currentSize = size;
    m_content += "/F";
    m_content += std::to_string(face);
    m_content += ' ';
    appendNumber(m_content, size);
    m_content += " Tf\n";
}

void PdfReportWriter::drawText(const TextPainter& font, const QPointF& origin, const QString& text)
{
    const FontUse& use = fontFor(font);
    PdfFontFace& face = *m_faces[std::size_t(use.face)];
    m_glyphs.clear();
    for (const QChar c : text) {
        const quint16 glyph = face.glyph(c.unicode());
        if (glyph == 0) {
            drawShaped(font, origin, text);
            return;
        }
        m_glyphs.push_back(glyph);
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        face.use(m_glyphs[std::size_t(i)], text.at(i).unicode());

    // Consecutive texts share one text object, each placed relative to the one before: in whole
    // hundredths, so the steps add up to exactly the positions meant.
    if (m_fill != qRgb(0, 0, 0))
        setFill(Qt::black);
    selectFont(use.face, use.size);
    const long long x = hundredths(origin.x() * m_scale);
    const long long y = hundredths(m_paper.height() - origin.y() * m_scale);
    // Written straight into room made for the longest form, then cut to what was written.
    const std::size_t start = m_content.size();
    m_content.resize(start + 3 + 2 * (NumberRoom + 1) + 5 + GlyphRoom * m_glyphs.size() + 5);
    char* out = m_content.data() + start;
    if (m_inText) {
        out = writeHundredths(out, x - m_textX);
        *out++ = ' ';
        out = writeHundredths(out, y - m_textY);
    } else {
        appendLiteral(out, "BT ");
        out = writeHundredths(out, x);
        *out++ = ' ';
        out = writeHundredths(out, y);
        m_inText = true;
    }
    m_textX = x;
    m_textY = y;
    appendLiteral(out, " Td (");
    for (const quint16 glyph : m_glyphs)
        out = writeGlyph(out, glyph);
    appendLiteral(out, ") Tj\n");
    m_content.resize(std::size_t(out - m_content.data()));
}

void PdfReportWriter::drawShaped(const TextPainter& font, const QPointF& origin, const QString& text)
{
    QTextLayout layout(text, font.font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const double ascent = line.ascent();
    endText();
    setFill(Qt::black);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const int faceIndex = faceFor(raw);
        PdfFontFace& face = *m_faces[std::size_t(faceIndex)];
        for (const QChar c : text) {
            if (const quint16 glyph = face.glyph(c.unicode()))
                face.use(glyph, c.unicode());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        selectFont(faceIndex, raw.pixelSize() * m_scale);
        m_content += "BT\n";
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const auto glyph = quint16(glyphs[i]);
            face.use(glyph, 0);
            m_content += "1 0 0 1 ";
            appendX(origin.x() + positions[i].x());
            m_content += ' ';
            appendY(origin.y() + positions[i].y() - ascent);
            m_content += " Tm (";
            appendGlyph(m_content, glyph);
            m_content += ") Tj\n";
        }
        m_content += "ET\n";
    }
}
