#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringView>
#include <functional>

class TextPainter;

/// What a report page is painted on, in page units: the screen or a printer through QPainter, or
/// a PDF file written directly (PdfReportWriter).
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;

    virtual void fillRect(const QRectF& rect, const QColor& colour) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, double width) = 0;
    /// Black text on one line, already fitted to its place, its baseline starting at origin.
    virtual void drawText(const TextPainter& font, const QPointF& origin, QStringView text) = 0;
    /// Draws text on one line, its baseline at baseline, placed in the width from left by
    /// alignment, when the canvas can tell on its own (from the painter's cached advances) that
    /// it fits as it is; false, with nothing drawn, when not. The painter then measures the text
    /// and shortens it where needed. This canvas leaves it all to the painter.
    virtual bool drawIfFits(const TextPainter& font, double left, double baseline, double width,
                            QStringView text, Qt::Alignment alignment)
    {
        (void)font, (void)left, (void)baseline, (void)width, (void)text, (void)alignment;
        return false;
    }
    /// What paint draws, which is the same on every page that asks for it under the same key (a
    /// page's header). A canvas may keep it the first time and show the kept drawing afterwards;
    /// this one paints it every time.
    virtual void drawRepeated(int key, const std::function<void()>& paint)
    {
        (void)key;
        paint();
    }
};
