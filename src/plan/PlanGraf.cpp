/*
 * Turns keys into the signals posun and potvrdenie and hands the rest to QChartView. The view
 * keeps no selection of its own, so the receiver decides what a step means. Gaining or losing the
 * focus repaints the viewport, because the focus frame is drawn over the finished chart.
 */
#include "PlanGraf.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

PlanGraf::PlanGraf(QWidget* parent) : QChartView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
}

void PlanGraf::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        emit posun(-1, 0);
        return;
    case Qt::Key_Right:
        emit posun(1, 0);
        return;
    case Qt::Key_Up:
        emit posun(0, 1);
        return;
    case Qt::Key_Down:
        emit posun(0, -1);
        return;
    case Qt::Key_Home:
        // Far more than the 13 periods, so Home and End rely on the receiver clamping the sum to
        // the first or last one.
        emit posun(-1000, 0);
        return;
    case Qt::Key_End:
        emit posun(1000, 0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit potvrdenie();
        return;
    default:
        QChartView::keyPressEvent(event);
    }
}

void PlanGraf::paintEvent(QPaintEvent* event)
{
    QChartView::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect().adjusted(2, 2, -2, -2);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void PlanGraf::focusInEvent(QFocusEvent* event)
{
    QChartView::focusInEvent(event);
    viewport()->update();
}

void PlanGraf::focusOutEvent(QFocusEvent* event)
{
    QChartView::focusOutEvent(event);
    viewport()->update();
}
