/*
 * Turns an orientation, a font size and line counts into the fixed measures of a report page, with
 * row, caption and group heights derived from the body font. bodyTop() and bodyHeight() in the
 * header build on captionTop().
 */
#include "ReportGeometry.h"

#include <QPageSize>

ReportGeometry::ReportGeometry(QPageLayout::Orientation orientation, int fontPoints, int rowLines,
                               int parameterLines)
    : m_parameterLines(parameterLines)
{
    const QSizeF a4 = QPageSize::size(QPageSize::A4, QPageSize::Inch) * UnitsPerInch;
    page = orientation == QPageLayout::Landscape ? a4.transposed() : a4;
    marginLeft = marginRight = 12 * UnitsPerMm;
    marginTop = marginBottom = 10 * UnitsPerMm;

    // Font sizes are given to Qt in pixels of the page units, so they scale with the page.
    bodyPixels = fontPoints * 10;
    titlePixels = 140;
    parameterPixels = 90;
    groupPixels = bodyPixels + 10;
    footerPixels = 70;

    titleHeight = 210;
    parameterLineHeight = 125;
    headerGap = 70;
    // At 8 points bodyPixels is 80, so a text line takes 104 units, the padding 24 and a one-line
    // row 104 + 2 * 24 = 152.
    textLineHeight = bodyPixels * 1.3;
    cellPadding = bodyPixels * 0.3;
    captionHeight = 2 * textLineHeight + 2 * cellPadding;
    rowHeight = rowLines * textLineHeight + 2 * cellPadding;
    groupHeight = groupPixels * 1.8;
    summaryHeight = textLineHeight * 2;
    footerHeight = 160;
}

double ReportGeometry::captionTop() const
{
    return marginTop + titleHeight + m_parameterLines * parameterLineHeight + headerGap;
}
