#include "BrowserIcons.h"

#include <QPainter>
#include <QPolygonF>

namespace BrowserIcons {

namespace {

QPixmap drawNavigation(Navigation kind, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);

    const QPolygonF left({QPointF(5.0, 8.0), QPointF(11.0, 2.5), QPointF(11.0, 13.5)});
    const QPolygonF right({QPointF(11.0, 8.0), QPointF(5.0, 2.5), QPointF(5.0, 13.5)});
    switch (kind) {
    case Navigation::First:
        painter.drawRect(QRectF(3.0, 2.5, 2.0, 11.0));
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
    return pixmap;
}

} // namespace

QIcon navigation(Navigation kind)
{
    QIcon icon;
    icon.addPixmap(drawNavigation(kind, QColor(0, 0, 0)), QIcon::Normal);
    icon.addPixmap(drawNavigation(kind, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

QPixmap recordIndicator()
{
    QPixmap pixmap(7, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0));
    painter.drawPolygon(QPolygonF({QPointF(1.0, 0.5), QPointF(6.0, 4.5), QPointF(1.0, 8.5)}));
    return pixmap;
}

} // namespace BrowserIcons
