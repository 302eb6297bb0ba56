/*
 * Turns drawing calls into PDF content operators and writes the finished objects to a device.
 * Drawing collects in m_content, while m_state remembers what the operators so far have set;
 * endPage() queues the content for compression, and writePages() later puts it into the output
 * buffer. Object numbers are given out before the objects are written, so these may come in
 * another order than their numbers. Text goes from drawText() to drawUncoded() and drawShaped() as
 * characters lack codes or glyphs. Pages are painted between beginPage() and endPage(); finish()
 * comes last, because fonts and the page tree depend on everything drawn.
 */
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
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Objects at fixed numbers; pages, forms and fonts follow.
constexpr int CatalogObject = 1;
// The page dictionary, the catalog and the trailer name objects 1 to 4 as literal text ("2 0 R"),
// so changing one of these numbers means changing those strings too.
constexpr int PageTreeObject = 2;
constexpr int ResourcesObject = 3;
constexpr int InfoObject = 4;
constexpr int FontsObject = 5; ///< the font dictionary, shared by the pages and the forms

// Bytes gathered in m_buffer before write() passes them to the device.
constexpr qsizetype FlushSize = 1 << 20;
// Pages handed over for compression at a time: few enough to keep little in memory, enough that
// the threads seldom need to wait for each other.
constexpr std::size_t BatchPages = 16;
// Level 1 compresses page contents (a few operators repeated) nearly as well as the default
// level at a fraction of the time.
constexpr int CompressionLevel = 1;
constexpr int FontCompressionLevel = 6;

// Carries full alpha, as QColor::rgb() does, so whole QRgb values can be compared with it.
const QRgb Black = qRgb(0, 0, 0);

/// Positions in hundredths of a point: finer than any printer resolves. Halves round away from
/// zero.
long long hundredths(double points)
{
    // The cast truncates towards zero, so the half is added away from zero first: 0.125 gives
    // 12.5, then 13, and -0.125 gives -13. The value has to be finite and its hundredths must fit
    // a long long.
    const double scaled = points * 100;
    return static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// Room for the longest number writeHundredths() writes: a sign, 18 digits, a point and two decimals.
constexpr std::size_t NumberRoom = 24;

// The two digits of n stand at 2 * n: 37 is found at 74 and 75.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// Writes the value in hundredths as a decimal number ("12.5", "-3", "0.07"); returns the end.
char* writeHundredths(char* out, long long value)
{
    // Negated as unsigned, because the lowest long long has no positive counterpart and negating
    // it as signed would overflow.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (value < 0)
        *out++ = '-';
    unsigned long long whole = magnitude / 100;
    const auto fraction = unsigned(magnitude % 100);
    char digits[20];
    char* const end = digits + sizeof digits;
    char* at = end;
    // Digits are made from the right, two at a time, into a scratch array and copied once their
    // number is known. For -1250 the magnitude is 1250, whole is 12 and fraction 50, which gives
    // "-12.5".
    while (whole >= 100) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (whole % 100), 2);
        whole /= 100;
    }
    // One or two digits are left here. A single one is written alone to avoid a leading zero, and
    // a whole part of 0 still gives "0", as in "0.07".
    if (whole >= 10) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * whole, 2);
    } else {
        *--at = char('0' + whole);
    }
    std::memcpy(out, at, std::size_t(end - at));
    out += end - at;
    if (fraction != 0) {
        *out++ = '.';
        *out++ = DigitPairs[2 * fraction];
        // A trailing zero is dropped: fraction 50 gives ".5", while 7 gives ".07".
        if (fraction % 10 != 0)
            *out++ = DigitPairs[2 * fraction + 1];
    }
    return out;
}

char* writeNumber(char* out, double value)
{
    return writeHundredths(out, hundredths(value));
}

void appendNumber(std::string& out, double value)
{
    char number[NumberRoom];
    out.append(number, writeNumber(number, value));
}

// Room for a colour's three components and its operator.
constexpr std::size_t ColourRoom = 3 * (NumberRoom + 1) + 4;

// Components are scaled from 0..255 to 0..1 and rounded to two decimals, so 128 becomes 0.5. The
// caller adds the operator, which decides between filling and stroking.
char* writeColour(char* out, QRgb colour)
{
    out = writeNumber(out, qRed(colour) / 255.0);
    *out++ = ' ';
    out = writeNumber(out, qGreen(colour) / 255.0);
    *out++ = ' ';
    return writeNumber(out, qBlue(colour) / 255.0);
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
    // A bare carriage return inside a literal string is read back as a line feed, which would turn
    // code 13 into code 10 and show another glyph.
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

// The most a code takes in a literal string: escaped, two bytes.
constexpr std::size_t CodeRoom = 2;

/// Per byte what follows the backslash that escapes it in a literal string, or 0.
struct EscapeTable
{
    char after[256];

    constexpr EscapeTable() : after()
    {
        after[int('(')] = '(';
        after[int(')')] = ')';
        after[int('\\')] = '\\';
        after[int('\r')] = 'r';
        after[int('\n')] = 'n';
    }
};
// Built at compile time and indexed by a code from 0 to 255. It has to agree with
// writeStringByte(), which escapes the same five bytes.
constexpr EscapeTable Escapes;

char* writeLiteral(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// A text string for the document information: UTF-16, high byte first, in hexadecimal after the
// byte order mark. "A" gives <FEFF0041>. Hexadecimal needs no escaping, and a surrogate pair is
// simply written as its two units.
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

QByteArray reference(int object)
{
    return QByteArray::number(object) + " 0 R";
}

} // namespace

// The smaller of the two ratios becomes the scale, so the page units fit the paper in both
// directions without distortion. The first FontsObject entries of m_offsets are set aside for the
// fixed objects, which makes 6 the first number newObject() returns.
PdfReportWriter::PdfReportWriter(QIODevice& device, const QSizeF& pageUnits, const QSizeF& pagePoints)
    : m_device(device),
      m_scale(std::min(pagePoints.width() / pageUnits.width(), pagePoints.height() / pageUnits.height())),
      m_paper(pagePoints), m_offsets(FontsObject, 0),
      m_compressor(std::make_unique<StreamCompressor>(CompressionLevel)),
      m_compression(std::make_unique<PageCompression>())
{
    // write() appends before it compares with FlushSize, so the buffer can grow past that limit;
    // the extra room spares reallocations.
    m_buffer.reserve(2 * FlushSize);
    std::string size;
    appendNumber(size, m_paper.width());
    size += ' ';
    appendNumber(size, m_paper.height());
    m_pageEnd = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::fromStdString(size) +
                "] /Resources 3 0 R /Contents ";
    // The four bytes above 127 in the second line mark the file as binary for programs that would
    // otherwise treat it as text.
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

PdfReportWriter::~PdfReportWriter() = default;

// Reserves a number; object n has its offset at n - 1. A number taken here needs a later
// beginObject(), or the cross-reference table would list it at offset 0.
int PdfReportWriter::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size());
}

void PdfReportWriter::beginObject(int object)
{
    // The position in the file is what has been flushed plus what still waits in the buffer, so it
    // must be taken before the object's first byte is added.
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
    // A short write counts as a failure too. After a failure nothing more goes to the device, but
    // m_written goes on counting, so callers run on unchanged and finish() reports the result.
    if (!m_failed && m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_written += m_buffer.size();
    m_buffer.resize(0); // keeps its capacity for the next pages
}

void PdfReportWriter::writeStream(int object, QByteArrayView data, const StreamCompressor& compressor,
                                  qsizetype unpackedLength, const QByteArray& entries)
{
    writePacked(object, compressor.compress(data), unpackedLength, entries);
}

void PdfReportWriter::writePacked(int object, const QByteArray& packed, qsizetype unpackedLength,
                                  const QByteArray& entries)
{
    if (packed.isEmpty())
        m_failed = true; // out of memory: the file could not be finished
    beginObject(object);
    QByteArray dictionary = "<< " + entries + "/Length " + QByteArray::number(packed.size());
    // /Length1 is the unpacked size of an embedded font program; other streams pass a negative
    // length to leave it out.
    if (unpackedLength >= 0)
        dictionary += " /Length1 " + QByteArray::number(unpackedLength);
    write(dictionary + " /Filter /FlateDecode >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

// A new page starts from the initial graphics state, so font, line width and text position of the
// page before must be forgotten. Otherwise an operator could be left out as already set when on
// this page it is not.
void PdfReportWriter::beginPage()
{
    m_content.clear();
    m_state = State();
    // A page begins with black for filling and stroking.
    m_state.fill = Black;
    m_state.stroke = Black;
}

void PdfReportWriter::endPage()
{
    // The content must not end inside an open text object.
    endText();
    // m_batch may still hold entries from an earlier exchange; those are filled again before new
    // ones are added.
    if (m_batchPages == m_batch.size())
        m_batch.emplace_back();
    PageCompression::Page& page = m_batch[m_batchPages++];
    const QByteArrayView bytes = m_content.bytes();
    page.content.assign(bytes.begin(), bytes.end());
    // Both numbers are taken now, so the page can enter m_pages in page order although its objects
    // are written after compression.
    page.contentObject = newObject();
    page.pageObject = newObject();
    m_pages.push_back(page.pageObject);
    if (m_batchPages == BatchPages)
        sendBatch();
}

void PdfReportWriter::sendBatch()
{
    // Cuts off reused entries that were not filled this time; they still hold an earlier batch's
    // pages, which would be written twice.
    m_batch.resize(m_batchPages);
    std::vector<PageCompression::Page> done = m_compression->exchange(std::move(m_batch));
    writePages(done);
    // The returned vector becomes the next batch, keeping the memory of its pages. m_batchPages,
    // not its size, says how many entries are in use.
    m_batch = std::move(done);
    m_batchPages = 0;
}

void PdfReportWriter::writePages(const std::vector<PageCompression::Page>& pages)
{
    for (const PageCompression::Page& page : pages) {
        writePacked(page.contentObject, page.packed);
        beginObject(page.pageObject);
        write(m_pageEnd + QByteArray::number(page.contentObject) + " 0 R >>\nendobj\n");
    }
}

// Waiting pages are written first, then the fonts, whose subsets depend on every glyph shown, then
// the dictionaries that list them. The cross-reference table follows when no more objects can be
// added. Returns false if any write or compression failed since the writer was made.
bool PdfReportWriter::finish(const QString& title, const QString& creator, const QDateTime& created)
{
    m_batch.resize(m_batchPages);
    writePages(m_compression->finish(std::move(m_batch)));
    m_batch.clear();
    m_batchPages = 0;

    QByteArray fonts;
    const StreamCompressor fontCompressor(FontCompressionLevel);
    for (std::size_t face = 0; face < m_faces.size(); ++face) {
        PdfFontFace& font = *m_faces[face];
        // A face can be registered without showing any text. Leaving it out does no harm to the
        // others, since font names use the index of the face and not a running count.
        if (!font.codesUsed() && !font.indexesUsed())
            continue;
        const QByteArray program = font.fontFile();
        // The tag is derived from the finished subset, so the program is built first, and the tag
        // is set before any dictionary is asked for.
        font.setTag(subsetTag(program));
        const int descriptor = newObject();
        const int file = newObject();
        // A face gives up to two PDF fonts, /F for one-byte codes and /G for glyph indexes, which
        // share one descriptor and one font program. The names must match those changeFont()
        // writes.
        if (font.codesUsed()) {
            const int type0 = newObject();
            const int descendant = newObject();
            const int encoding = newObject();
            const int toUnicode = newObject();
            beginObject(type0);
            write(font.codeFont(descendant, encoding, toUnicode) + "\nendobj\n");
            beginObject(descendant);
            write(font.codeCidFont(descriptor) + "\nendobj\n");
            writeStream(encoding, font.encoding(), *m_compressor, -1,
                        "/Type /CMap /CMapName /" + font.encodingName() +
                            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> ");
            writeStream(toUnicode, font.codeToUnicode(), *m_compressor);
            fonts += "/F" + QByteArray::number(face) + ' ' + reference(type0) + ' ';
        }
        if (font.indexesUsed()) {
            const int type0 = newObject();
            const int descendant = newObject();
            const int toUnicode = newObject();
            beginObject(type0);
            write(font.type0Font(descendant, toUnicode) + "\nendobj\n");
            beginObject(descendant);
            write(font.cidFont(descriptor) + "\nendobj\n");
            writeStream(toUnicode, font.toUnicode(), *m_compressor);
            fonts += "/G" + QByteArray::number(face) + ' ' + reference(type0) + ' ';
        }
        beginObject(descriptor);
        write(font.descriptor(file) + "\nendobj\n");
        writeStream(file, program, fontCompressor, program.size());
    }
    // Pages and forms have referred to this object by its fixed number all along, so its content
    // can wait until the fonts in use are known.
    beginObject(FontsObject);
    write("<< " + fonts + ">>\nendobj\n");
    QByteArray forms;
    for (const Form& form : m_forms)
        forms += "/X" + QByteArray::number(form.key) + ' ' + reference(form.object) + ' ';
    beginObject(ResourcesObject);
    write("<< /ProcSet [/PDF /Text] /Font " + reference(FontsObject) + " /XObject << " + forms +
          ">> >>\nendobj\n");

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

    // Taken before the table is added, since startxref has to give the place where the table
    // begins.
    const qint64 xref = m_written + m_buffer.size();
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, because readers compute its place: ten digits, a space,
    // five digits, a space, n, a space and the line end. Offset 1234 is padded to 0000001234. The
    // entry for object 0 above heads the list of free objects, hence the count of one more.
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
    // Sends the rest, which may be less than FlushSize. Only after this is m_failed final.
    flush();
    return !m_failed;
}

void PdfReportWriter::changeFill(QRgb colour)
{
    m_state.fill = colour;
    // room() must cover the longest output, since the number writers check no bounds; setEnd()
    // then fixes the length really used. The same holds wherever room() is called here.
    char* out = m_content.room(ColourRoom);
    out = writeColour(out, colour);
    m_content.setEnd(writeLiteral(out, " rg\n"));
}

// Paths and forms may not appear inside a text object, so whatever draws them calls this first.
// Without an open text object it writes nothing.
void PdfReportWriter::endText()
{
    if (m_state.inText) {
        m_content.append("ET\n");
        m_state.inText = false;
    }
}

void PdfReportWriter::fillRect(const QRectF& rect, const QColor& colour)
{
    endText();
    setFill(colour.rgb());
    char* out = m_content.room(4 * (NumberRoom + 1) + 5);
    out = writeNumber(out, rect.left() * m_scale);
    *out++ = ' ';
    // PDF counts y upwards from the bottom of the paper, so the lower edge is the rectangle's
    // origin. With a paper height of 800, a scale of 0.5 and a bottom of 120, y is 800 - 60 = 740.
    out = writeNumber(out, m_paper.height() - rect.bottom() * m_scale);
    *out++ = ' ';
    out = writeNumber(out, rect.width() * m_scale);
    *out++ = ' ';
    out = writeNumber(out, rect.height() * m_scale);
    m_content.setEnd(writeLiteral(out, " re f\n"));
}

void PdfReportWriter::drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width)
{
    endText();
    const QRgb rgb = colour.rgb();
    char* out = m_content.room(ColourRoom + NumberRoom + 3 + 4 * (NumberRoom + 1) + 12);
    if (rgb != m_state.stroke) {
        m_state.stroke = rgb;
        out = writeLiteral(writeColour(out, rgb), " RG\n");
    }
    // The width is remembered in page units and scaled only when written.
    if (width != m_state.lineWidth) {
        m_state.lineWidth = width;
        out = writeLiteral(writeNumber(out, width * m_scale), " w\n");
    }
    out = writeNumber(out, from.x() * m_scale);
    *out++ = ' ';
    out = writeNumber(out, m_paper.height() - from.y() * m_scale);
    out = writeLiteral(out, " m ");
    out = writeNumber(out, to.x() * m_scale);
    *out++ = ' ';
    out = writeNumber(out, m_paper.height() - to.y() * m_scale);
    m_content.setEnd(writeLiteral(out, " l S\n"));
}

// Paints once per key and shows the recorded form from then on; for a known key paint is not
// called, so it must draw the same thing each time. The form's box is the whole paper, so its
// content uses the coordinates of a page.
void PdfReportWriter::drawRepeated(int key, const std::function<void()>& paint)
{
    endText();
    auto form = std::find_if(m_forms.begin(), m_forms.end(), [key](const Form& f) { return f.key == key; });
    if (form == m_forms.end()) {
        // Recorded with nothing known of the state it is shown in: it sets all it uses. Showing
        // it leaves the page's state as it was. A failure on the way leaves the writer unusable,
        // as any failure while a page is painted does.
        Content page;
        // Painting now goes to an empty content, and the page's own waits in the local one until
        // the second swap.
        std::swap(page, m_content);
        const State pageState = m_state;
        m_state = State();
        paint();
        endText();
        const int object = newObject();
        QByteArray entries = "/Type /XObject /Subtype /Form /BBox [0 0 ";
        {
            char number[NumberRoom];
            entries.append(number, writeNumber(number, m_paper.width()) - number);
            entries += ' ';
            entries.append(number, writeNumber(number, m_paper.height()) - number);
        }
        entries += "] /Resources << /ProcSet [/PDF /Text] /Font " + reference(FontsObject) + " >> ";
        // The form can be written while a page is still being painted, because page content is
        // kept apart from the output buffer.
        writeStream(object, m_content.bytes(), *m_compressor, -1, entries);
        std::swap(page, m_content);
        m_state = pageState;
        m_forms.push_back({key, object});
        // push_back() may have moved the elements, so the iterator is taken anew.
        form = m_forms.end() - 1;
    }
    char* out = m_content.room(NumberRoom + 7);
    *out++ = '/';
    *out++ = 'X';
    out = writeHundredths(out, 100ll * form->key);
    m_content.setEnd(writeLiteral(out, " Do\n"));
}

int PdfReportWriter::faceFor(const QRawFont& font)
{
    for (std::size_t face = 0; face < m_faces.size(); ++face) {
        if (m_faces[face]->isFace(font))
            return int(face);
    }
    // Checked before the face is added, so a font that cannot be embedded leaves m_faces unchanged
    // when this throws.
    if (!PdfFontFace::canEmbed(font))
        throw UnsupportedFont();
    // Held by pointer, so references to a face stay valid while the list grows.
    m_faces.push_back(std::make_unique<PdfFontFace>(font));
    return int(m_faces.size()) - 1;
}

// Uses are kept by the painter's address, so a painter must live on with its font unchanged while
// the writer is used. The result refers to m_lastUse, which the next call overwrites.
const PdfReportWriter::FontUse& PdfReportWriter::otherFont(const TextPainter& font)
{
    auto found = m_fontUses.constFind(&font);
    if (found == m_fontUses.constEnd()) {
        const QRawFont raw = QRawFont::fromFont(font.font());
        const int face = faceFor(raw);
        m_textChars.push_back(std::make_unique<TextChars>());
        found = m_fontUses.insert(&font, FontUse{face, raw.pixelSize() * m_scale, m_textChars.back().get()});
    }
    m_lastUse = *found;
    m_lastFont = &font;
    return m_lastUse;
}

// Fonts are numbered 2 * face for one-byte codes and 2 * face + 1 for glyph indexes: 6 is /F3 and
// 7 is /G3.
void PdfReportWriter::changeFont(int font, double size)
{
    m_state.font = font;
    m_state.size = size;
    char* out = m_content.room(2 * NumberRoom + 8);
    *out++ = '/';
    *out++ = font % 2 ? 'G' : 'F';
    // Multiplying by 100 lets writeHundredths() print a whole number without decimals.
    out = writeHundredths(out, 100ll * (font / 2));
    *out++ = ' ';
    out = writeNumber(out, size);
    m_content.setEnd(writeLiteral(out, " Tf\n"));
}

void PdfReportWriter::placeText(long long x, long long y)
{
    // Consecutive texts share one text object, each placed relative to the one before: in whole
    // hundredths, so the steps add up to exactly the positions meant. The steps repeat (from
    // column to column, from line to line) and are written once each.
    char* out = m_content.room(3 + 2 * (NumberRoom + 1) + 4);
    if (m_state.inText) {
        // Td moves from the start of the text before, not from its end, so the last position
        // placed is the right base. From x 7200 to 7350 on the same line, dx is 150 and "1.5 0 Td"
        // is written.
        const long long dx = x - m_state.textX;
        const long long dy = y - m_state.textY;
        // A small cache with one entry per slot: a step that falls on a taken slot replaces what
        // was there. Negative sums wrap to large unsigned values, so the index stays in range.
        Step& step = m_steps[std::size_t(dx * 31 + dy) % m_steps.size()];
        if (step.length == 0 || step.dx != dx || step.dy != dy) {
            char text[2 * NumberRoom + 1];
            char* end = writeHundredths(text, dx);
            *end++ = ' ';
            end = writeHundredths(end, dy);
            const auto length = std::size_t(end - text);
            // Too long for a cache entry, so it is written directly; the entry keeps its earlier
            // step.
            if (length > sizeof step.text) {
                std::memcpy(out, text, length);
                m_state.textX = x;
                m_state.textY = y;
                m_content.setEnd(writeLiteral(out + length, " Td "));
                return;
            }
            std::memcpy(step.text, text, length);
            step.dx = dx;
            step.dy = dy;
            step.length = std::uint8_t(length);
        }
        // Copies the whole array, a fixed size, and then advances by the real length; the bytes
        // beyond it are overwritten or cut off by setEnd().
        std::memcpy(out, step.text, sizeof step.text);
        out += step.length;
    } else {
        // BT puts the text position back to the origin, so the first text is placed absolutely.
        out = writeLiteral(out, "BT ");
        out = writeHundredths(out, x);
        *out++ = ' ';
        out = writeHundredths(out, y);
        m_state.inText = true;
    }
    m_state.textX = x;
    m_state.textY = y;
    m_content.setEnd(writeLiteral(out, " Td "));
}

void PdfReportWriter::drawText(const TextPainter& font, const QPointF& origin, QStringView text)
{
    const FontUse& use = fontFor(font);
    PdfFontFace& face = *m_faces[std::size_t(use.face)];
    // Written as if every character had a code; when one has none, what was written is taken
    // back and the text takes the slower way.
    const std::size_t mark = m_content.size();
    // State and content have to be taken back together: otherwise the next text would be placed
    // relative to one no longer in the content.
    const State before = m_state;
    setFill(Black);
    selectFont(2 * use.face, use.size);
    placeText(hundredths(origin.x() * m_scale), hundredths(m_paper.height() - origin.y() * m_scale));
    char* out = m_content.room(CodeRoom * std::size_t(text.size()) + 6);
    *out++ = '(';
    const qint16* plain = face.plainCodes();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Codes in this table need no backslash, so they are copied as they are. Others go through
        // code(), which may give out a new one.
        if (u < PdfFontFace::Cached && plain[u] >= 0) {
            *out++ = char(plain[u]);
            continue;
        }
        const int code = face.code(u);
        if (code < 0) {
            m_content.setSize(mark);
            m_state = before;
            drawUncoded(font, use, origin, text);
            return;
        }
        const char escaped = Escapes.after[code];
        if (escaped != 0) {
            *out++ = '\\';
            *out++ = escaped;
        } else {
            *out++ = char(code);
        }
    }
    m_content.setEnd(writeLiteral(out, ") Tj\n"));
}

// Returns false before anything is written to the content, so the caller can still draw the text
// another way.
bool PdfReportWriter::drawIfFits(const TextPainter& font, double left, double baseline, double width,
                                 QStringView text, Qt::Alignment alignment)
{
    // What is not simple here (a character without a cached advance or without a plain code, a
    // text that may not fit) is left to the painter, which comes back through drawText().
    const FontUse& use = fontFor(font);
    TextChars& chars = *use.chars;
    if (m_codes.size() < std::size_t(text.size()))
        m_codes.resize(std::size_t(text.size()));
    char* codes = m_codes.data();
    double textWidth = 0; // summed as TextPainter sums it
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= TextPainter::Cached)
            return false;
        TextChar& known = chars[u];
        if (known.code < 0) {
            static_assert(TextPainter::Cached <= PdfFontFace::Cached);
            const float advance = font.advances()[u];
            const qint16 code = m_faces[std::size_t(use.face)]->plainCodes()[u];
            // A miss is not stored, so the character is looked up again next time and can succeed
            // once drawText() has given it a code.
            if (advance < 0 || code < 0)
                return false;
            known = {advance, code};
        }
        textWidth += known.advance;
        *codes++ = char(known.code);
    }
    if (!TextPainter::estimateFits(textWidth, width))
        return false;
    const double x = TextPainter::alignedLeft(left, width, textWidth, alignment);
    setFill(Black);
    selectFont(2 * use.face, use.size);
    placeText(hundredths(x * m_scale), hundredths(m_paper.height() - baseline * m_scale));
    const auto length = std::size_t(codes - m_codes.data());
    char* out = m_content.room(length + 6);
    *out++ = '(';
    // Plain codes need no escaping, so one byte per character is enough and the string is copied
    // whole.
    std::memcpy(out, m_codes.data(), length);
    m_content.setEnd(writeLiteral(out + length, ") Tj\n"));
    return true;
}

void PdfReportWriter::drawUncoded(const TextPainter& font, const FontUse& use, const QPointF& origin,
                                  QStringView text)
{
    PdfFontFace& face = *m_faces[std::size_t(use.face)];
    for (const QChar c : text) {
        // One character without a glyph sends the whole text to shaping, before anything is
        // written.
        if (face.glyph(c.unicode()) == 0) {
            drawShaped(font, origin, text);
            return;
        }
    }
    // Every character has a glyph, some beyond the one-byte codes: those are shown by their index,
    // in runs one after another, each starting where the one before ended.
    setFill(Black);
    const int coded = 2 * use.face;
    selectFont(coded, use.size);
    placeText(hundredths(origin.x() * m_scale), hundredths(m_paper.height() - origin.y() * m_scale));
    bool inRun = false;
    for (const QChar c : text) {
        const int code = face.code(c.unicode());
        const int runFont = code >= 0 ? coded : coded + 1;
        // The text is split where the font changes; Tj leaves the pen at the end of its string, so
        // the next run follows without a new position.
        if (!inRun || runFont != m_state.font) {
            if (inRun)
                m_content.append(") Tj ");
            selectFont(runFont, use.size);
            m_content.append("(");
            inRun = true;
        }
        char* out = m_content.room(2 * CodeRoom);
        if (code >= 0) {
            out = writeStringByte(out, char(code));
        } else {
            const quint16 glyph = face.glyph(c.unicode());
            // Records the glyph for the subset and its character for copying text. The index goes
            // out high byte first: glyph 300 gives the bytes 1 and 44.
            face.use(glyph, c.unicode());
            out = writeStringByte(writeStringByte(out, char(glyph >> 8)), char(glyph & 0xff));
        }
        m_content.setEnd(out);
    }
    // Only a text with a character lacking a code comes here, so it is not empty and a string is
    // open.
    m_content.append(") Tj\n");
}

// Lets Qt lay out the text, which may take glyphs from several fonts, and places each glyph by
// itself. faceFor() can throw here for a font Qt chose that cannot be embedded.
void PdfReportWriter::drawShaped(const TextPainter& font, const QPointF& origin, QStringView text)
{
    const QString whole = text.toString();
    QTextLayout layout(whole, font.font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const double ascent = line.ascent();
    endText();
    setFill(Black);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const int faceIndex = faceFor(raw);
        PdfFontFace& face = *m_faces[std::size_t(faceIndex)];
        // The first character recorded for a glyph stays, so known characters must be entered
        // before use(glyph, 0) below, or the glyph would have no text to copy.
        for (const QChar c : text) {
            if (const quint16 glyph = face.glyph(c.unicode()))
                face.use(glyph, c.unicode());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        selectFont(2 * faceIndex + 1, raw.pixelSize() * m_scale);
        m_content.append("BT\n");
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const auto glyph = quint16(glyphs[i]);
            face.use(glyph, 0);
            char* out = m_content.room(8 + 2 * (NumberRoom + 1) + 4 + 2 * CodeRoom + 5);
            out = writeLiteral(out, "1 0 0 1 ");
            out = writeNumber(out, (origin.x() + positions[i].x()) * m_scale);
            *out++ = ' ';
            // Glyph positions count from the top of the layout, while origin lies on the baseline,
            // so the ascent is taken off: with an ascent of 12, a glyph at y 12 lands on the
            // origin's height.
            out = writeNumber(out, m_paper.height() - (origin.y() + positions[i].y() - ascent) * m_scale);
            out = writeLiteral(out, " Tm (");
            out = writeStringByte(writeStringByte(out, char(glyph >> 8)), char(glyph & 0xff));
            m_content.setEnd(writeLiteral(out, ") Tj\n"));
        }
        // This text object is opened and closed here without touching m_state.inText, which
        // endText() has cleared, so the next placeText() starts a new one.
        m_content.append("ET\n");
    }
}
