/*
 * Builds the small vector pictures of the browser. Each function hands glyphIcon() a callback that
 * draws plain rectangles and triangles at fixed coordinates, so changing a picture means changing
 * its points.
 */
#include "BrowserIcons.h"

#include <GlyphIcon.h>

#include <QPolygonF>

namespace BrowserIcons {

QIcon navigation(Navigation kind)
{
    return glyphIcon([kind](QPainter& painter, const QColor&) {
        const QPolygonF left({QPointF(5.0, 8.0), QPointF(11.0, 2.5), QPointF(11.0, 13.5)});
        const QPolygonF right({QPointF(11.0, 8.0), QPointF(5.0, 2.5), QPointF(5.0, 13.5)});
        switch (kind) {
        case Navigation::First:
            painter.drawRect(QRectF(3.0, 2.5, 2.0, 11.0));
            // The shift by 1 moves the triangle from x 5–11 to 6–12, which leaves a gap of one
            // unit beside the bar that ends at x 5.
            painter.drawPolygon(left.translated(1.0, 0.0));
            break;
        case Navigation::Previous:
            painter.drawPolygon(left);
            break;
        case Navigation::Next:
            painter.drawPolygon(right);
            break;
        case Navigation::Last:
            painter.drawPolygon(right.translated(-1.0, 0.0));
            painter.drawRect(QRectF(11.0, 2.5, 2.0, 11.0));
            break;
        }
    });
}

QIcon recordIndicator()
{
    // 7 x 9 at most: the indicator column is narrow.
    return glyphIcon(
        [](QPainter& painter, const QColor&) {
            painter.drawPolygon(QPolygonF({QPointF(1.0, 0.5), QPointF(6.0, 4.5), QPointF(1.0, 8.5)}));
        },
        QSize(7, 9), false);
}

} // namespace BrowserIcons
