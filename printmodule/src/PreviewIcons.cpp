/*
 * Draws the preview's tool icons from plain shapes whose coordinates lie between 1 and 15 on both
 * axes. previewGlyph() hands glyphIcon() a painting function that captures the glyph by value, so
 * it does not depend on anything local to the call. Filled shapes use the pen and brush the
 * painter comes with, while outlined ones set their own from the colour passed in.
 */
#include "PreviewIcons.h"

#include <GlyphIcon.h>

#include <QPainterPath>
#include <QPolygonF>

namespace {

// dx makes room for a bar beside the triangle: First shifts it by 1 to span 6 to 12, clear of the
// bar ending at 5, and Last by -1 to span 4 to 10, before the bar starting at 11.
void triangle(QPainter& painter, bool pointsLeft, qreal dx)
{
    const QPolygonF left({QPointF(5.0, 8.0), QPointF(11.0, 2.5), QPointF(11.0, 13.5)});
    const QPolygonF right({QPointF(11.0, 8.0), QPointF(5.0, 2.5), QPointF(5.0, 13.5)});
    painter.drawPolygon((pointsLeft ? left : right).translated(dx, 0.0));
}

void magnifier(QPainter& painter, const QColor& colour, bool plus)
{
    // Without this the lens would be filled with the painter's brush and hide the sign inside it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.6));
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
    painter.setPen(QPen(colour, 1.4));
    painter.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    // The horizontal stroke serves both signs; this one crosses it at the lens's centre, (6.5,
    // 6.5).
    if (plus)
        painter.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

} // namespace

QIcon previewGlyph(PreviewGlyph glyph)
{
    return glyphIcon([glyph](QPainter& painter, const QColor& colour) {
        switch (glyph) {
        case PreviewGlyph::First:
            painter.drawRect(QRectF(3.0, 2.5, 2.0, 11.0));
            triangle(painter, true, 1.0);
            break;
        case PreviewGlyph::Previous:
            triangle(painter, true, 0.0);
            break;
        case PreviewGlyph::Next:
            triangle(painter, false, 0.0);
            break;
        case PreviewGlyph::Last:
            triangle(painter, false, -1.0);
            painter.drawRect(QRectF(11.0, 2.5, 2.0, 11.0));
            break;
        case PreviewGlyph::ZoomOut:
            magnifier(painter, colour, false);
            break;
        case PreviewGlyph::ZoomIn:
            magnifier(painter, colour, true);
            break;
        case PreviewGlyph::FitWidth:
            // Two bars and a double arrow between them.
            painter.drawRect(QRectF(1.0, 2.0, 1.5, 12.0));
            painter.drawRect(QRectF(13.5, 2.0, 1.5, 12.0));
            painter.drawRect(QRectF(5.0, 7.3, 6.0, 1.4));
            // The heads overlap the shaft's ends, and their tips at 3.5 and 12.5 stay one unit
            // clear of the bars.
            painter.drawPolygon(QPolygonF({QPointF(3.5, 8.0), QPointF(6.5, 5.0), QPointF(6.5, 11.0)}));
            painter.drawPolygon(QPolygonF({QPointF(12.5, 8.0), QPointF(9.5, 5.0), QPointF(9.5, 11.0)}));
            break;
        case PreviewGlyph::WholePage: {
            // A page with a folded corner.
            QPainterPath page;
            page.moveTo(3.5, 1.5);
            page.lineTo(9.5, 1.5);
            page.lineTo(12.5, 4.5);
            page.lineTo(12.5, 14.5);
            page.lineTo(3.5, 14.5);
            page.closeSubpath();
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, 1.3));
            painter.drawPath(page);
            // Completes the fold: with the slanted edge from (9.5, 1.5) to (12.5, 4.5) it forms a
            // triangle.
            painter.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
            break;
        }
        case PreviewGlyph::Close:
            painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
            painter.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
            break;
        }
    });
}
