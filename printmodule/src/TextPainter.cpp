/*
 * Paints one line of text per call with as little measuring as possible. A canvas that accepts the
 * text through drawIfFits ends the call at once; otherwise the sum of cached advances decides
 * whether the text goes out whole or is first elided by the font metrics. The const methods fill
 * the advance and elision caches without locking, so two threads must not use one painter at the
 * same time.
 */
#include "TextPainter.h"

#include "ReportCanvas.h"

#include <cmath>

TextPainter::TextPainter(const QFont& font)
    : m_font(font), m_metrics(font), m_ascent(m_metrics.ascent()), m_descent(m_metrics.descent())
{
    // Negative means not measured yet; zero would not do, since a character can have no advance.
    m_advances.fill(-1.0f);
}

double TextPainter::estimatedWidth(QStringView text) const
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= Cached)
            return -1;
        float& advance = m_advances[u];
        if (advance < 0)
            advance = float(m_metrics.horizontalAdvance(c));
        width += advance;
    }
    return width;
}

bool TextPainter::fits(QStringView text, double width) const
{
    return estimateFits(estimatedWidth(text), width);
}

void TextPainter::draw(ReportCanvas& canvas, const QRectF& rect, QStringView text,
                       Qt::Alignment alignment) const
{
    drawAt(canvas, rect.left(), centredBaseline(rect.top(), rect.height()), rect.width(), text, alignment);
}

void TextPainter::drawAt(ReportCanvas& canvas, double left, double baseline, double width, QStringView text,
                         Qt::Alignment alignment) const
{
    if (text.isEmpty() || width <= 0 || canvas.drawIfFits(*this, left, baseline, width, text, alignment))
        return;
    QStringView shown = text;
    double shownWidth = estimatedWidth(text);
    // For a width of 100, an estimate above 97 or the -1 of an uncached character leads here;
    // elidedText returns the text unchanged if it fits after all.
    if (!estimateFits(shownWidth, width)) {
        auto found = m_shortened.find(std::pair<QStringView, double>(text, width));
        if (found == m_shortened.end()) {
            // Emptying the whole cache bounds its memory; found is reassigned by the emplace
            // below, so no invalidated iterator is used.
            if (qsizetype(m_shortened.size()) >= ShortenedKept)
                m_shortened.clear();
            const QString whole = text.toString();
            const QString elided = m_metrics.elidedText(whole, Qt::ElideRight, width);
            found = m_shortened
                        .emplace(std::pair<QString, double>(whole, width),
                                 Shortened{elided, m_metrics.horizontalAdvance(elided)})
                        .first;
        }
        shown = found->second.text;
        shownWidth = found->second.width;
        if (shown.isEmpty())
            return;
    }
    canvas.drawText(*this, QPointF(alignedLeft(left, width, shownWidth, alignment), baseline), shown);
}
