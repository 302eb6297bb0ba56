#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <array>
#include <vector>

/// A TrueType font face as a PDF file embeds it: only the glyphs used kept in the embedded font,
/// their widths, and the characters each glyph shows so that text can be copied and searched in
/// the PDF.
///
/// The face is shown through two fonts of the PDF, both drawn from the one embedded program. The
/// first gives each glyph a one-byte code as it is first used (a printable ASCII character its
/// own code where it can): a page's texts take half the bytes they take with two. The second
/// addresses glyphs by their index in two bytes (Identity-H); it shows what a shaping engine
/// places glyph by glyph, and glyphs beyond the 256 codes of the first.
class PdfFontFace
{
public:
    /// Characters below this are looked up in tables.
    static constexpr std::size_t Cached = 0x250;
    /// code() for a character the face has no glyph for.
    static constexpr int NoGlyph = -1;
    /// code() for a character whose glyph has no one-byte code: all are taken.
    static constexpr int NoCode = -3;

    /// Whether the face has TrueType outlines, the only kind embedded here.
    static bool canEmbed(const QRawFont& font);

    explicit PdfFontFace(const QRawFont& font);

    bool isFace(const QRawFont& font) const;
    /// The glyph showing a character, 0 when the face has none.
    quint16 glyph(char16_t character);
    /// The one-byte code showing a character, given on first use; NoGlyph or NoCode when there is none.
    int code(char16_t character)
    {
        if (character < Cached && m_codes[character] != Unknown)
            return m_codes[character];
        return newCode(character);
    }
    /// Per character below Cached its code where it is known and stands in a literal string as
    /// it is (no backslash before it), else -1.
    const qint16* plainCodes() const { return m_plain.data(); }
    /// Records that glyph is shown by its index, standing for character (0 for none known); the
    /// first character recorded for a glyph stays.
    void use(quint16 glyph, char16_t character)
    {
        if (glyph < m_used.size() && !m_used[glyph]) {
            m_used[glyph] = true;
            m_text[glyph] = character;
            m_indexUsed = true;
        }
    }

    /// Whether any text was shown through the font of one-byte codes, or through the one of
    /// glyph indexes.
    bool codesUsed() const { return m_codeCount > 0; }
    bool indexesUsed() const { return m_indexUsed; }

    /// Dictionaries and streams of the embedded font, given the numbers of the objects they refer to.
    /// The font of one-byte codes: its encoding is the stream encoding().
    QByteArray codeFont(int descendantObject, int encodingObject, int toUnicodeObject) const;
    QByteArray codeCidFont(int descriptorObject) const;
    QByteArray encoding() const;
    QByteArray encodingName() const;
    QByteArray codeToUnicode() const;
    /// The font of glyph indexes.
    QByteArray type0Font(int descendantObject, int toUnicodeObject) const;
    QByteArray cidFont(int descriptorObject) const;
    QByteArray toUnicode() const;
    QByteArray descriptor(int fontFileObject) const;
    /// The font program cut down to the glyphs used (other glyphs left empty, indexes kept).
    QByteArray fontFile() const;

    void setTag(const QByteArray& tag) { m_tag = tag; }

private:
    static constexpr qint16 Unknown = -2;
    static constexpr int Codes = 256;

    double toThousandths(int fontUnits) const { return fontUnits * 1000.0 / m_unitsPerEm; }
    QByteArray baseFont() const;
    QByteArray widths(const std::vector<quint16>& glyphs) const;
    int newCode(char16_t character);

    QRawFont m_font;
    QString m_family;
    QString m_style;
    int m_weight = 0;
    bool m_italic = false;
    int m_unitsPerEm = 1000;
    QByteArray m_tag;
    QByteArray m_head;
    QByteArray m_hhea;
    QByteArray m_hmtx;
    std::array<qint32, Cached> m_glyphs;
    std::vector<bool> m_used; ///< glyphs shown by their index
    std::vector<char16_t> m_text;
    bool m_indexUsed = false;
    std::array<qint16, Cached> m_codes; ///< per character its code, NoGlyph, NoCode or Unknown
    std::array<qint16, Cached> m_plain;
    std::vector<qint16> m_glyphCodes; ///< per glyph its code, or -1
    std::array<quint16, Codes> m_codeGlyphs{};
    std::array<char16_t, Codes> m_codeTexts{};
    std::array<bool, Codes> m_codeTaken{};
    int m_codeCount = 0;
    int m_nextFree = 0; ///< where newCode() goes on looking for a free code, in its order
};
