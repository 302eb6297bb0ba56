/*
 * Passes a page's rectangles, lines and texts on to QPainter, remembering the font and whether the
 * text pen is set, so that drawText() sets them again only after a change.
 */
#include "PainterCanvas.h"

#include "TextPainter.h"

#include <QPainter>

void PainterCanvas::fillRect(const QRectF& rect, const QColor& colour)
{
    m_painter.fillRect(rect, colour);
}

void PainterCanvas::drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width)
{
    m_painter.setPen(QPen(colour, width));
    // The line's pen has replaced the black one that text needs.
    m_textPen = false;
    m_painter.drawLine(from, to);
}

void PainterCanvas::drawText(const TextPainter& font, const QPointF& origin, QStringView text)
{
    if (m_font != &font) {
        m_painter.setFont(font.font());
        m_font = &font;
    }
    if (!m_textPen) {
        m_painter.setPen(Qt::black);
        m_textPen = true;
    }
    m_painter.drawText(origin, text.toString());
}
