#pragma once

#include "ReportCanvas.h"

class QPainter;

/// A report page painted through QPainter (preview, printer, image). Fonts and pens are set only
/// when they change: setting them for every cell is measurable on large reports.
class PainterCanvas : public ReportCanvas
{
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) {}

    void fillRect(const QRectF& rect, const QColor& colour) override;
    void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width) override;
    void drawText(const TextPainter& font, const QPointF& origin, QStringView text) override;

private:
    QPainter& m_painter;
    const TextPainter* m_font = nullptr;
    bool m_textPen = false;
};
