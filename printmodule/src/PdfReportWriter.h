#pragma once

#include "PageCompression.h"
#include "ReportCanvas.h"
#include "TextPainter.h"

#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class PdfFontFace;
class StreamCompressor;
class QDateTime;
class QIODevice;
class QRawFont;

/// Writes report pages straight into a PDF file: each text as one string of one-byte codes in an
/// embedded font, fills and lines as path operators, what repeats on every page (the header) once
/// as a form, every page compressed once.
///
/// Qt's PDF engine shapes every text again, places every glyph by its own operators and starts
/// a new compressor for every page; on a report of thousands of pages that costs far more than
/// reading the data. A report's texts are single lines in a few fonts, so they need none of it:
/// codes are looked up once per character and glyphs placed by the font's own widths. Texts with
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
    void drawText(const TextPainter& font, const QPointF& origin, QStringView text) override;
    /// Measures the text while it looks its codes up: one pass over its characters.
    bool drawIfFits(const TextPainter& font, double left, double baseline, double width, QStringView text,
                    Qt::Alignment alignment) override;
    /// The first time a key comes, what paint draws becomes a form of its own; every time, the
    /// page shows the form.
    void drawRepeated(int key, const std::function<void()>& paint) override;

private:
    /// What a character of a TextPainter's font is known to take here: its cached advance and
    /// its plain code (PdfFontFace::plainCodes), both known once code is not negative.
    struct TextChar
    {
        float advance = 0;
        qint16 code = -1;
    };
    using TextChars = std::array<TextChar, TextPainter::Cached>;

    struct FontUse
    {
        int face = 0;
        double size = 0;
        TextChars* chars = nullptr;
    };

    /// A page's content as it is written: room is made for the longest form of an operator, the
    /// operator written into it, and the end of what was written becomes the end.
    class Content
    {
    public:
        char* room(std::size_t bytes)
        {
            if (m_size + bytes > m_data.size())
                m_data.resize(std::max(m_size + bytes, 2 * m_data.size()));
            return m_data.data() + m_size;
        }
        void setEnd(const char* end) { m_size = std::size_t(end - m_data.data()); }
        std::size_t size() const { return m_size; }
        void setSize(std::size_t size) { m_size = size; }
        void append(std::string_view text)
        {
            char* out = room(text.size());
            std::copy(text.begin(), text.end(), out);
            m_size += text.size();
        }
        void clear() { m_size = 0; }
        QByteArrayView bytes() const { return QByteArrayView(m_data.data(), qsizetype(m_size)); }

    private:
        std::vector<char> m_data;
        std::size_t m_size = 0;
    };

    /// What the content written so far has set, as far as it is known.
    struct State
    {
        int font = -1; ///< a font resource: twice the face, plus one for the face's glyph indexes
        double size = -1;
        QRgb fill = 0; ///< 0 (no colour has alpha 0 here) for not known
        QRgb stroke = 0;
        double lineWidth = -1;
        bool inText = false; ///< inside a text object, the last text placed at textX, textY
        long long textX = 0;
        long long textY = 0;
    };

    /// A step from one text to the next as written.
    struct Step
    {
        long long dx = 0;
        long long dy = 0;
        std::uint8_t length = 0;
        char text[32] = {};
    };

    struct Form
    {
        int key = 0;
        int object = 0;
    };

    int newObject();
    void beginObject(int object);
    void write(const QByteArray& bytes);
    /// A compressed stream; unpackedLength is given for a font program.
    void writeStream(int object, QByteArrayView data, const StreamCompressor& compressor,
                     qsizetype unpackedLength = -1, const QByteArray& entries = QByteArray());
    void writePacked(int object, const QByteArray& packed, qsizetype unpackedLength = -1,
                     const QByteArray& entries = QByteArray());
    void flush();
    /// Hands the batch over for compression, and writes the one compressed before.
    void sendBatch();
    void writePages(const std::vector<PageCompression::Page>& pages);
    int faceFor(const QRawFont& font);
    /// Cells of one column follow each other in one font: the last one is looked up first.
    const FontUse& fontFor(const TextPainter& font)
    {
        return &font == m_lastFont ? m_lastUse : otherFont(font);
    }
    const FontUse& otherFont(const TextPainter& font);
    void selectFont(int font, double size)
    {
        if (font != m_state.font || size != m_state.size)
            changeFont(font, size);
    }
    void changeFont(int font, double size);
    void setFill(QRgb colour)
    {
        if (colour != m_state.fill)
            changeFill(colour);
    }
    void changeFill(QRgb colour);
    void endText();
    /// Moves to the next text's place, opening a text object when none is open.
    void placeText(long long x, long long y);
    /// A text in which some character has no one-byte code.
    void drawUncoded(const TextPainter& font, const FontUse& use, const QPointF& origin, QStringView text);
    void drawShaped(const TextPainter& font, const QPointF& origin, QStringView text);

    QIODevice& m_device;
    double m_scale = 1;
    QSizeF m_paper;
    bool m_failed = false;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; ///< of each object, from object 1
    std::vector<int> m_pages;
    std::unique_ptr<StreamCompressor> m_compressor; ///< forms, fonts' maps
    std::unique_ptr<PageCompression> m_compression; ///< pages
    std::vector<PageCompression::Page> m_batch;     ///< pages painted, to be compressed
    std::size_t m_batchPages = 0;                   ///< of m_batch, the rest kept for their room
    std::vector<std::unique_ptr<PdfFontFace>> m_faces;
    QHash<const TextPainter*, FontUse> m_fontUses;
    std::vector<std::unique_ptr<TextChars>> m_textChars; ///< of the fonts used
    const TextPainter* m_lastFont = nullptr;
    FontUse m_lastUse;
    std::array<Step, 256> m_steps;
    std::vector<char> m_codes; ///< a text's codes as its literal string holds them
    std::vector<Form> m_forms;
    QByteArray m_pageEnd; ///< the page dictionary after its content's object number

    Content m_content; ///< the page being painted, or the form being recorded
    State m_state;
};
