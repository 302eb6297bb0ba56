#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <unordered_map>

class ReportCanvas;
class QRectF;

/// Draws single lines of text in one font, shortened with "…" when they do not fit.
///
/// A report paints tens of thousands of cells; laying out each one through QPainter's rectangle
/// formatting and measuring it for elision shapes every text two or three times. Here the width
/// is first estimated from cached character advances, and the text is shaped once, when drawn,
/// unless it is close to not fitting.
class TextPainter
{
public:
    explicit TextPainter(const QFont& font);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }

    /// The baseline of a line vertically centred between top and top + height.
    double centredBaseline(double top, double height) const
    {
        return top + (height - m_ascent - m_descent) / 2 + m_ascent;
    }
    /// Draws text on one line inside rect (vertically centred), elided to its width.
    void draw(ReportCanvas& canvas, const QRectF& rect, QStringView text, Qt::Alignment alignment) const;
    /// Draws text on one line with its baseline at y, elided to the width.
    void drawAt(ReportCanvas& canvas, double left, double baseline, double width, QStringView text,
                Qt::Alignment alignment) const;

    /// Whether text surely fits in width on one line, judged from cached advances; false also
    /// when it cannot be judged that way.
    bool fits(QStringView text, double width) const;

    /// Characters below this have their advance cached.
    static constexpr std::size_t Cached = 0x250;
    /// The cached advance of each character below Cached, negative where none is cached yet. A
    /// canvas that measures texts itself (ReportCanvas::drawIfFits) reads it.
    const float* advances() const { return m_advances.data(); }
    /// Whether a text of the estimated width (a sum of advances) surely fits in width.
    static bool estimateFits(double estimate, double width)
    {
        return estimate >= 0 && estimate <= width * EstimateMargin;
    }
    /// Where a text of textWidth starts in width from left, aligned.
    static double alignedLeft(double left, double width, double textWidth, Qt::Alignment alignment)
    {
        if (alignment & Qt::AlignHCenter)
            return left + (width - textWidth) / 2;
        if (alignment & Qt::AlignRight)
            return left + (width - textWidth);
        return left;
    }

private:
    // Kerning can make a shaped text a little wider or narrower than the sum of its advances;
    // texts this close to the edge are measured exactly.
    static constexpr double EstimateMargin = 0.97;

    /// The width from cached advances, or -1 when a character is outside the cache.
    double estimatedWidth(QStringView text) const;

    struct Shortened
    {
        QString text;
        double width = 0;
    };
    /// A text and a cell width; looked up by a view of the text, so that a text that fits, or
    /// was shortened before, costs no copy.
    struct ShortenedHash
    {
        using is_transparent = void;
        std::size_t operator()(const std::pair<QStringView, double>& key) const
        {
            return qHash(key.first) ^ qHash(key.second);
        }
        std::size_t operator()(const std::pair<QString, double>& key) const
        {
            return (*this)(std::pair<QStringView, double>(key.first, key.second));
        }
    };
    struct ShortenedEqual
    {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return a.second == b.second && QStringView(a.first) == QStringView(b.first);
        }
    };

    static constexpr qsizetype ShortenedKept = 4096;
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_ascent = 0; ///< asked of the metrics once: every query takes the font engine's lock
    double m_descent = 0;
    mutable std::array<float, Cached> m_advances;
    /// Texts too long for their cell repeat (a maker's name, a long designation): each is shaped
    /// and shortened once per cell width.
    mutable std::unordered_map<std::pair<QString, double>, Shortened, ShortenedHash, ShortenedEqual>
        m_shortened;
};
