/*
 * Builds the PDF objects that embed a TrueType face: font dictionaries, CMaps, a descriptor and a
 * font file reduced to the glyphs in use. Two encodings are served. Two-byte glyph indexes rest on
 * m_used and m_text; one-byte codes are handed out by newCode() and rest on the code tables.
 * fontFile() keeps the glyphs of both. An object built before the last character has its code
 * lacks that character, so text has to be encoded before these objects are written.
 */
#include "PdfFontFace.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Font tables are big-endian: the bytes 01 02 give 258. A read outside the table gives 0, so a
// short table yields zeros instead of an access past its end.
quint16 u16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}

qint16 s16(const QByteArray& data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}

// Writes the low 16 bits, high byte first; higher bits are dropped.
void put16(QByteArray& data, quint32 value)
{
    data.append(char(value >> 8));
    data.append(char(value));
}

void put32(QByteArray& data, quint32 value)
{
    put16(data, value >> 16);
    put16(data, value & 0xffff);
}

// Does not check the range: the table must reach at + 2 bytes. For the offsets fontFile() patches,
// the head size demanded by canEmbed() is enough.
void set16(QByteArray& data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}

// Adds the table up as big-endian 32-bit words, modulo 2^32, taking the bytes lacking in the last
// word as zeros. The bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
quint32 tableChecksum(const QByteArray& table)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < table.size(); at += 4) {
        quint32 word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (at + i < table.size() ? uchar(table[at + i]) : 0);
        sum += word;
    }
    return sum;
}

void appendHex4(QByteArray& out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(digits[(value >> shift) & 0xf]);
}

QByteArray number(double value)
{
    return QByteArray::number(std::lround(value));
}

void appendHex2(QByteArray& out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[(value >> 4) & 0xf]);
    out.append(digits[value & 0xf]);
}

/// The n-th code a glyph gets when its character cannot have its own: the upper half first, then
/// the control codes, then the printable ASCII codes no character of its own took.
int freeCode(int n)
{
    if (n < 128)
        return 0x80 + n;
    if (n < 159)
        return n - 127;
    if (n == 159)
        return 0x7f;
    if (n < 255)
        return 0x20 + (n - 160);
    return 0;
}

// The two pieces belong together: the two "end" lines of the second close the two dictionaries the
// first one opens.
const char* const CMapStart = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
const char* const CMapEnd = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

} // namespace

// The sizes cover the fixed offsets read later, such as 50 in head and 34 in hhea. A face whose
// outlines are not in a glyf table, as with CFF fonts, is refused.
bool PdfFontFace::canEmbed(const QRawFont& font)
{
    return font.isValid() && font.fontTable("glyf").size() > 0 && font.fontTable("loca").size() > 0 &&
           font.fontTable("head").size() >= 54 && font.fontTable("maxp").size() >= 6 &&
           font.fontTable("hhea").size() >= 36 && font.fontTable("hmtx").size() >= 4;
}

PdfFontFace::PdfFontFace(const QRawFont& font)
    : m_font(font), m_family(font.familyName()), m_style(font.styleName()), m_weight(font.weight()),
      m_italic(font.style() != QFont::StyleNormal), m_head(font.fontTable("head")),
      m_hhea(font.fontTable("hhea")), m_hmtx(font.fontTable("hmtx"))
{
    // 16 is the smallest value the TrueType format allows; the bound also replaces a zero.
    m_unitsPerEm = std::max<int>(16, u16(m_head, 18));
    const int glyphs = u16(font.fontTable("maxp"), 4);
    m_used.assign(std::size_t(glyphs), false);
    m_text.resize(std::size_t(glyphs));
    // -1 stands for a character not looked up yet, since 0 is a real answer of glyph(): the font
    // has no glyph for it.
    m_glyphs.fill(-1);
    m_codes.fill(Unknown);
    m_plain.fill(-1);
    m_glyphCodes.assign(std::size_t(glyphs), -1);
    use(0, 0);
    m_indexUsed = false;
}

// The size is not compared, so the same face serves fonts that differ in size alone.
bool PdfFontFace::isFace(const QRawFont& font) const
{
    return font.familyName() == m_family && font.styleName() == m_style && font.weight() == m_weight &&
           (font.style() != QFont::StyleNormal) == m_italic;
}

quint16 PdfFontFace::glyph(char16_t character)
{
    if (character < Cached && m_glyphs[character] >= 0)
        return quint16(m_glyphs[character]);
    quint16 found = 0;
    // Half of a surrogate pair is no character by itself, so it gets glyph 0.
    if (!QChar::isSurrogate(character)) {
        const QChar c(character);
        quint32 index = 0;
        int count = 1;
        // The bound matters to the callers, which use the result as an index into the per-glyph
        // tables.
        if (m_font.glyphIndexesForChars(&c, 1, &index, &count) && count == 1 && index < m_used.size())
            found = quint16(index);
    }
    if (character < Cached)
        m_glyphs[character] = found;
    return found;
}

// Gives a character its one-byte code, assigning one if its glyph has none yet. Characters that
// share a glyph share its code, and the text recorded for it is that of the first one. The result
// is NoGlyph if the font lacks the character, and NoCode if the codes have run out.
int PdfFontFace::newCode(char16_t character)
{
    const quint16 found = glyph(character);
    int result = NoGlyph;
    if (found != 0) {
        qint16& code = m_glyphCodes[found];
        if (code < 0) {
            int chosen = -1;
            // Printable ASCII keeps its own value, so "A" becomes 0x41, unless another glyph was
            // given that code earlier. The first character outside ASCII gets 0x80, the next new
            // glyph 0x81.
            if (character >= 0x20 && character < 0x7f && !m_codeTaken[character]) {
                chosen = character;
            } else {
                // Codes are not given back, so the search can go on from where it last stopped.
                while (m_nextFree < Codes && m_codeTaken[std::size_t(freeCode(m_nextFree))])
                    ++m_nextFree;
                if (m_nextFree < Codes)
                    chosen = freeCode(m_nextFree);
            }
            if (chosen >= 0) {
                code = qint16(chosen);
                m_codeTaken[std::size_t(chosen)] = true;
                m_codeGlyphs[std::size_t(chosen)] = found;
                m_codeTexts[std::size_t(chosen)] = character;
                ++m_codeCount;
            }
        }
        result = code >= 0 ? code : NoCode;
    }
    if (character < Cached) {
        m_codes[character] = qint16(result);
        // In a PDF literal string these bytes need an escape, so -1 keeps them out of the table of
        // plain codes. The code is tested, not the character: a letter may have been given code
        // 0x0A.
        const bool escaped =
            result == '(' || result == ')' || result == '\\' || result == '\r' || result == '\n';
        m_plain[character] = qint16(escaped ? -1 : result);
    }
    return result;
}

QByteArray PdfFontFace::baseFont() const
{
    QByteArray name = m_tag + '+';
    for (const QChar c : m_family + u'-' + m_style) {
        // Other characters are left out because a space or a delimiter would end the PDF name.
        // "DejaVu Sans" with the style "Bold" becomes DejaVuSans-Bold after the tag.
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            name.append(char(c.unicode()));
    }
    return name;
}

QByteArray PdfFontFace::type0Font(int descendantObject, int toUnicodeObject) const
{
    // Identity-H takes each two bytes of text as a CID, and the descendant's identity map takes
    // the CID as the glyph index, so text in this font is written as glyph indexes.
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont() +
           " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendantObject) +
           " 0 R] /ToUnicode " + QByteArray::number(toUnicodeObject) + " 0 R >>";
}

QByteArray PdfFontFace::widths(const std::vector<quint16>& glyphs) const
{
    const int metrics = std::max<int>(1, u16(m_hhea, 34));
    QByteArray out;
    for (const quint16 glyph : glyphs) {
        // hhea tells how many glyphs have a width of their own; the later ones share the last.
        // With 3 metrics, glyph 7 uses metric 2, at byte 8 of hmtx, as each record takes 4 bytes.
        const int metric = std::min<int>(int(glyph), metrics - 1);
        out += QByteArray::number(glyph) + " [" + number(toThousandths(u16(m_hmtx, 4 * metric))) + "] ";
    }
    return out;
}

QByteArray PdfFontFace::cidFont(int descriptorObject) const
{
    std::vector<quint16> glyphs;
    for (std::size_t glyph = 0; glyph < m_used.size(); ++glyph) {
        if (m_used[glyph])
            glyphs.push_back(quint16(glyph));
    }
    return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseFont() +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
           QByteArray::number(descriptorObject) + " 0 R /CIDToGIDMap /Identity /W [" + widths(glyphs) +
           "] >>";
}

QByteArray PdfFontFace::codeFont(int descendantObject, int encodingObject, int toUnicodeObject) const
{
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont() + " /Encoding " +
           QByteArray::number(encodingObject) + " 0 R /DescendantFonts [" +
           QByteArray::number(descendantObject) + " 0 R] /ToUnicode " + QByteArray::number(toUnicodeObject) +
           " 0 R >>";
}

QByteArray PdfFontFace::codeCidFont(int descriptorObject) const
{
    // Codes select CIDs, CIDs are glyph indexes.
    std::vector<quint16> glyphs;
    for (int code = 0; code < Codes; ++code) {
        if (m_codeTaken[std::size_t(code)])
            glyphs.push_back(m_codeGlyphs[std::size_t(code)]);
    }
    // Codes were given in order of appearance, so their glyphs come unsorted. There are no
    // duplicates, because a glyph has a single code.
    std::sort(glyphs.begin(), glyphs.end());
    return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseFont() +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
           QByteArray::number(descriptorObject) + " 0 R /CIDToGIDMap /Identity /W [" + widths(glyphs) +
           "] >>";
}

QByteArray PdfFontFace::encoding() const
{
    std::vector<int> codes;
    for (int code = 0; code < Codes; ++code) {
        if (m_codeTaken[std::size_t(code)])
            codes.push_back(code);
    }
    QByteArray out = CMapStart;
    out += "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
           "/CMapName /" +
           encodingName() +
           " def\n/CMapType 1 def\n"
           "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A section of a CMap may hold at most 100 entries, so 250 codes are written as sections of
    // 100, 100 and 50. An entry pairs a code in hexadecimal with a glyph index in decimal, such as
    // "<80> 285".
    for (std::size_t first = 0; first < codes.size(); first += 100) {
        const std::size_t end = std::min(codes.size(), first + 100);
        out += QByteArray::number(end - first) + " begincidchar\n";
        for (std::size_t i = first; i < end; ++i) {
            out += '<';
            appendHex2(out, quint32(codes[i]));
            out += "> " + QByteArray::number(m_codeGlyphs[std::size_t(codes[i])]) + '\n';
        }
        out += "endcidchar\n";
    }
    return out + CMapEnd;
}

QByteArray PdfFontFace::encodingName() const
{
    // Drops the tag and its plus sign: ABCDEF+DejaVuSans-Bold gives DejaVuSans-Bold-Codes.
    return baseFont().mid(m_tag.size() + 1) + "-Codes";
}

QByteArray PdfFontFace::codeToUnicode() const
{
    std::vector<int> codes;
    for (int code = 0; code < Codes; ++code) {
        if (m_codeTaken[std::size_t(code)])
            codes.push_back(code);
    }
    QByteArray out = CMapStart;
    out += "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (std::size_t first = 0; first < codes.size(); first += 100) {
        const std::size_t end = std::min(codes.size(), first + 100);
        out += QByteArray::number(end - first) + " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            out += '<';
            appendHex2(out, quint32(codes[i]));
            out += "> <";
            // Lets a viewer search and copy the text: if code 0x80 stands for U+010D, the line is
            // "<80> <010D>".
            appendHex4(out, m_codeTexts[std::size_t(codes[i])]);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    return out + CMapEnd;
}

// The box, ascent and descent are signed values from the font's head and hhea tables. The italic
// angle and stem width are fixed approximations, and the ascent also serves as the cap height.
// Flag 32 marks a nonsymbolic font and 64 an italic one, hence 96 for both.
QByteArray PdfFontFace::descriptor(int fontFileObject) const
{
    const QByteArray box =
        number(toThousandths(s16(m_head, 36))) + ' ' + number(toThousandths(s16(m_head, 38))) + ' ' +
        number(toThousandths(s16(m_head, 40))) + ' ' + number(toThousandths(s16(m_head, 42)));
    const QByteArray ascent = number(toThousandths(s16(m_hhea, 4)));
    return "<< /Type /FontDescriptor /FontName /" + baseFont() + " /Flags " + (m_italic ? "96" : "32") +
           " /FontBBox [" + box + "] /ItalicAngle " + (m_italic ? "-12" : "0") + " /Ascent " + ascent +
           " /Descent " + number(toThousandths(s16(m_hhea, 6))) + " /CapHeight " + ascent + " /StemV " +
           (m_weight >= QFont::Bold ? "120" : "80") + " /FontFile2 " + QByteArray::number(fontFileObject) +
           " 0 R >>";
}

// Writes a TrueType file in which glyphs keep their numbers. A glyph left out becomes an empty
// entry in loca, so the glyph indexes in page text, widths and composite glyphs stay valid.
QByteArray PdfFontFace::fontFile() const
{
    const QByteArray loca = m_font.fontTable("loca");
    const QByteArray glyf = m_font.fontTable("glyf");
    const bool longOffsets = s16(m_head, 50) == 1;
    const std::size_t glyphs = m_used.size();
    auto offset = [&](std::size_t glyph) -> qsizetype {
        const qsizetype at = qsizetype(glyph) * (longOffsets ? 4 : 2);
        // Short offsets are stored halved: a stored 256 means byte 512. The limit below keeps an
        // offset from pointing past the glyf table.
        const qsizetype value = longOffsets ? qsizetype(u32(loca, at)) : 2 * qsizetype(u16(loca, at));
        return std::min(value, glyf.size());
    };

    // Composite glyphs are drawn from other glyphs, which must stay too.
    std::vector<bool> keep = m_used;
    for (int code = 0; code < Codes; ++code) {
        if (m_codeTaken[std::size_t(code)])
            keep[m_codeGlyphs[std::size_t(code)]] = true;
    }
    std::vector<std::size_t> pending;
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
        if (keep[glyph])
            pending.push_back(glyph);
    }
    while (!pending.empty()) {
        const std::size_t glyph = pending.back();
        pending.pop_back();
        const qsizetype start = offset(glyph);
        const qsizetype end = offset(glyph + 1);
        // A negative contour count marks a composite glyph. Fewer than 10 bytes hold no glyph
        // header, as with the empty outline of a space.
        if (end - start < 10 || s16(glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        while (at + 4 <= end) {
            const quint16 flags = u16(glyf, at);
            const quint16 component = u16(glyf, at + 2);
            // A component record is 4 bytes of flags and glyph index, then 2 or 4 bytes of
            // arguments, then 0, 2, 4 or 8 bytes of scaling. Flags 0x29 give 4 + 4 + 2 = 10 bytes,
            // and bit 0x20 says that another record follows.
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            // Checking keep first queues a glyph once, so the loop ends even if composites refer
            // to each other.
            if (component < glyphs && !keep[component]) {
                keep[component] = true;
                pending.push_back(component);
            }
            if (!(flags & 0x20))
                break;
        }
    }

    QByteArray newGlyf;
    QByteArray newLoca;
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
        // Written for dropped glyphs too: their start equals the next glyph's start, which means
        // an empty outline.
        put32(newLoca, quint32(newGlyf.size()));
        if (!keep[glyph])
            continue;
        const qsizetype start = offset(glyph);
        const qsizetype end = offset(glyph + 1);
        if (end > start)
            newGlyf.append(glyf.constData() + start, end - start);
        while (newGlyf.size() % 4)
            newGlyf.append('\0');
    }
    // loca has one entry more than there are glyphs; the last one marks the end of the last glyph.
    put32(newLoca, quint32(newGlyf.size()));

    QByteArray head = m_head;
    // Bytes 8 to 11 hold a checksum adjustment computed over the whole source font, which no
    // longer fits the reduced file. The copy of head is changed, so m_head stays as it was read.
    set16(head, 8, 0);
    set16(head, 10, 0);
    // newLoca is written with 32-bit offsets, whatever the source font used.
    set16(head, 50, 1);

    struct Table
    {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    // Tags stand in ascending order, as the table directory requires. The space in "cvt " belongs
    // to the tag, of which 4 bytes are written. Tables the font lacks are skipped, as the hinting
    // ones may be.
    for (const char* tag : {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray data = qstrcmp(tag, "glyf") == 0   ? newGlyf
                          : qstrcmp(tag, "loca") == 0 ? newLoca
                          : qstrcmp(tag, "head") == 0 ? head
                                                      : m_font.fontTable(tag);
        if (!data.isEmpty())
            tables.push_back({tag, std::move(data)});
    }

    QByteArray file;
    const auto count = quint32(tables.size());
    // The directory header describes a binary search over the tables. For 9 tables the largest
    // power of two is 8, so the fields are 128, 3 and 144 - 128 = 16.
    quint32 power = 1;
    quint32 selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    put32(file, 0x00010000);
    put16(file, count);
    put16(file, power * 16);
    put16(file, selector);
    put16(file, count * 16 - power * 16);
    // Table data starts after the 12-byte header and 16 bytes per table, at 156 for 9 tables. The
    // directory gives unpadded lengths, but the offsets advance by the length rounded up to 4 and
    // must agree with the padding written in the last loop.
    quint32 at = 12 + 16 * count;
    for (const Table& table : tables) {
        file.append(table.tag, 4);
        put32(file, tableChecksum(table.data));
        put32(file, at);
        put32(file, quint32(table.data.size()));
        at += (quint32(table.data.size()) + 3) & ~3u;
    }
    for (const Table& table : tables) {
        file += table.data;
        while (file.size() % 4)
            file.append('\0');
    }
    return file;
}

QByteArray PdfFontFace::toUnicode() const
{
    std::vector<std::pair<quint16, char16_t>> mapped;
    for (std::size_t glyph = 0; glyph < m_used.size(); ++glyph) {
        // A glyph without a recorded character gets no entry, since it has no text to give back.
        if (m_used[glyph] && m_text[glyph] != 0)
            mapped.emplace_back(quint16(glyph), m_text[glyph]);
    }
    QByteArray out = CMapStart;
    out += "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t first = 0; first < mapped.size(); first += 100) {
        const std::size_t end = std::min(mapped.size(), first + 100);
        out += QByteArray::number(end - first) + " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            out += '<';
            appendHex4(out, mapped[i].first);
            out += "> <";
            appendHex4(out, mapped[i].second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    return out + CMapEnd;
}
