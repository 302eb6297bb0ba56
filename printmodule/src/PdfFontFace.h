#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <array>
#include <vector>

/// A TrueType font face as a PDF file embeds it: glyphs addressed by their index (Identity-H),
/// only the glyphs used kept in the embedded font, their widths, and the characters each glyph
/// shows so that text can be copied and searched in the PDF.
class PdfFontFace
{
public:
    /// Whether the face has TrueType outlines, the only kind embedded here.
    static bool canEmbed(const QRawFont& font);

    explicit PdfFontFace(const QRawFont& font);

    bool isFace(const QRawFont& font) const;
    /// The glyph showing a character, 0 when the face has none.
    quint16 glyph(char16_t character);
    /// Records that glyph is shown, standing for character (0 for none known); the first
    /// character recorded for a glyph stays.
    void use(quint16 glyph, char16_t character)
    {
        if (glyph < m_used.size() && !m_used[glyph]) {
            m_used[glyph] = true;
            m_text[glyph] = character;
        }
    }

    /// Dictionaries and streams of the embedded font, given the numbers of the objects they refer to.
    QByteArray type0Font(int descendantObject, int toUnicodeObject) const;
    QByteArray cidFont(int descriptorObject) const;
    QByteArray descriptor(int fontFileObject) const;
    /// The font program cut down to the glyphs used (other glyphs left empty, indexes kept).
    QByteArray fontFile() const;
    QByteArray toUnicode() const;

    void setTag(const QByteArray& tag) { m_tag = tag; }

private:
    double toThousandths(int fontUnits) const { return fontUnits * 1000.0 / m_unitsPerEm; }
    QByteArray baseFont() const;

    static constexpr std::size_t Cached = 0x250;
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
    std::vector<bool> m_used;
    std::vector<char16_t> m_text;
};
