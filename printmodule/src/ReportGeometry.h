#pragma once

#include <QPageLayout>
#include <QSizeF>

/// Sizes of a report page in the module's page units (720 to the inch, a tenth of a point).
/// Pages are laid out once in these units and painted on any device by scaling, so the preview,
/// the printer and the PDF show the same page breaks. Every line has a fixed height: that keeps
/// pagination a cheap arithmetic pass however many records there are.
struct ReportGeometry
{
    static constexpr double UnitsPerInch = 720.0;
    static constexpr double UnitsPerMm = UnitsPerInch / 25.4;

    ReportGeometry(QPageLayout::Orientation orientation, int fontPoints, int rowLines, int parameterLines);

    QSizeF page;
    double marginLeft = 0;
    double marginRight = 0;
    double marginTop = 0;
    double marginBottom = 0;

    int titlePixels = 0;
    int parameterPixels = 0;
    int bodyPixels = 0;
    int groupPixels = 0;
    int footerPixels = 0;

    double titleHeight = 0;
    double parameterLineHeight = 0;
    double headerGap = 0;
    double captionHeight = 0; ///< column captions, up to two lines
    double textLineHeight = 0;
    double rowHeight = 0;
    double cellPadding = 0;
    double groupHeight = 0;
    double summaryHeight = 0;
    double footerHeight = 0;

    double contentWidth() const { return page.width() - marginLeft - marginRight; }
    double captionTop() const;
    double bodyTop() const { return captionTop() + captionHeight; }
    double bodyBottom() const { return page.height() - marginBottom - footerHeight; }
    double bodyHeight() const { return bodyBottom() - bodyTop(); }

private:
    int m_parameterLines = 0;
};
