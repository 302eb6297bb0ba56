#pragma once

#include "ReportCanvas.h"

#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <memory>
#include <string>
#include <vector>

class PdfFontFace;
class StreamCompressor;
class QDateTime;
class QIODevice;
class QRawFont;

/// Writes report pages straight into a PDF file: each text as one string of glyphs in an
/// embedded font, fills and lines as path operators, every page compressed once.
///
/// Qt's PDF engine shapes every text again, places every glyph by its own operators and starts
/// a new compressor for every page; on a report of thousands of pages that costs far more than
/// reading the data. A report's texts are single lines in a few fonts, so they need none of it:
/// glyphs are looked up once per character and placed by the font's own widths. Texts with
/// characters the font lacks are shaped by Qt with its font fallback. A face without TrueType
/// outlines cannot be embedded here: drawing throws UnsupportedFont and the caller writes the
/// report through Qt instead.
class PdfReportWriter : public ReportCanvas
{
public:
    struct UnsupportedFont
    {
    };

    /// pageUnits is the report's page in its own units, pagePoints the paper in points.
    PdfReportWriter(QIODevice& device, const QSizeF& pageUnits, const QSizeF& pagePoints);
    ~PdfReportWriter() override;

    void beginPage();
    void endPage();
    /// Writes the fonts, the page tree and the document information; false when the device
    /// could not be written (at any point).
    bool finish(const QString& title, const QString& creator, const QDateTime& created);

    void fillRect(const QRectF& rect, const QColor& colour) override;
    void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width) override;
    void drawText(const TextPainter& font, const QPointF& origin, const QString& text) override;

private:
    struct FontUse
    {
        int face = 0;
        double size = 0;
    };

    int newObject();
    void beginObject(int object);
    void write(const QByteArray& bytes);
    /// A compressed stream; unpackedLength is given for a font program.
    void writeStream(int object, QByteArrayView data, const StreamCompressor& compressor,
                     qsizetype unpackedLength = -1);
    void flush();
    int faceFor(const QRawFont& font);
    const FontUse& fontFor(const TextPainter& font);
    void selectFont(int face, double size);
    void setFill(const QColor& colour);
    void endText();
    void appendX(double x);
    void appendY(double y);
    void drawShaped(const TextPainter& font, const QPointF& origin, const QString& text);

    QIODevice& m_device;
    double m_scale = 1;
    QSizeF m_paper;
    bool m_failed = false;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; ///< of each object, from object 1
    std::vector<int> m_pages;
    std::unique_ptr<StreamCompressor> m_compressor;
    std::vector<std::unique_ptr<PdfFontFace>> m_faces;
    QHash<const TextPainter*, FontUse> m_fontUses;
    const TextPainter* m_lastFont = nullptr;
    FontUse m_lastUse;
    std::vector<quint16> m_glyphs;

    std::string m_content; ///< the page being painted
    int m_currentFace = -1;
    double m_currentSize = -1;
    QRgb m_fill = 0;
    QRgb m_stroke = 0;
    double m_lineWidth = -1;
    bool m_inText = false; ///< inside a text object, the last text placed at m_textX, m_textY
    long long m_textX = 0;
    long long m_textY = 0;
};
