#pragma once

#include "ReportGeometry.h"
#include "ReportLayout.h"
#include "ReportParameters.h"
#include "ReportTemplate.h"
#include "TextPainter.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class ReportCanvas;
class Tp07DataSet;
struct ModuleTexts;

/// A report ready to paint: its template resolved against the data set's fields and its pages
/// laid out. Pages are painted one at a time, on demand, in page units (ReportGeometry).
///
/// Only the first page is laid out when the report is made; the rest is laid out as pages are
/// asked for, by continueLayout() in steps, or all at once by pageCount(). Until the layout is
/// complete a page's footer shows its number without the total.
class Report
{
public:
    /// Throws ModuleError when the template names a field the data set lacks; the data set's own
    /// exceptions pass through.
    Report(ReportTemplate reportTemplate, const Tp07DataSet& data, QString title,
           const ReportParameters& parameters, bool grouped, QDate printDate, const ModuleTexts& texts);
    ~Report();

    /// Loads the fonts a report of this template and these parameters is painted in, without its
    /// data: this thread's fonts are kept for a while, so the report made soon after on it finds
    /// them loaded.
    static void loadFonts(const ReportTemplate& reportTemplate, const ReportParameters& parameters);

    const QString& title() const { return m_title; }
    /// Completes the layout first; the data set may throw.
    int pageCount() const;
    bool layoutComplete() const { return m_layout->complete(); }
    /// Pages that can be painted as they will stay; all of them once the layout is complete.
    int readyPages() const { return m_layout->readyPages(); }
    /// Lays out up to rows more records; true when the layout is complete. The data set may throw.
    bool continueLayout(int rows) const { return m_layout->layOut(rows); }
    /// Lays out until page (from 0) is ready or the layout is complete. The data set may throw.
    void layOutPage(int page) const;
    /// Whether the page's records can be read at once (see Tp07DataSet::textsReady()); lays the
    /// page out first. The data set may throw.
    bool pageReady(int page) const;
    int recordCount() const { return m_layout->recordCount(); }
    /// Records whose place on the pages is known.
    int recordsLaidOut() const { return m_layout->recordsLaidOut(); }
    QPageLayout::Orientation orientation() const { return m_template.orientation; }
    /// The page's size in page units.
    QSizeF pageSize() const { return m_geometry->page; }

    /// Paints page (from 0) with the painter's coordinates in page units, laying it out first when
    /// needed. The data set may throw.
    void paintPage(QPainter& painter, int page) const;
    void paintPage(ReportCanvas& canvas, int page) const;

private:
    struct HeaderLine
    {
        const char* label;
        QString value;
    };

    /// A text of the page kept in m_pageChars.
    struct TextSpan
    {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    /// Reads the texts of the records the items show (the page's) into m_pageChars, each as it
    /// is painted: a column's with its printed replacement, every one on one line.
    void readPageTexts(int firstItem, int endItem) const;
    /// The first and last record the items show; -1 and -1 for none.
    std::pair<int, int> recordsOf(int firstItem, int endItem) const;
    TextSpan keepPageText(QStringView text) const;
    /// A text of a record of the page being painted: field counts the columns, then the groups.
    QStringView pageText(int row, std::size_t field) const;
    void paintHeader(ReportCanvas& canvas) const;
    void paintFooter(ReportCanvas& canvas, int page) const;
    void paintGroupHeader(ReportCanvas& canvas, double y, int level, int row, bool continued) const;
    void paintRecord(ReportCanvas& canvas, double y, int row) const;
    void paintSummary(ReportCanvas& canvas, double y) const;
    /// The text broken into at most `lines` lines of the width, the last shortened when needed.
    static std::vector<QString> wrapped(QStringView text, const TextPainter& font, double width, int lines);
    /// Lines drawn one under another, the block centred in the cell.
    void paintLines(ReportCanvas& canvas, const QRectF& cell, const std::vector<QString>& parts,
                    Qt::Alignment alignment, const TextPainter& font) const;
    void paintWrapped(ReportCanvas& canvas, const QRectF& cell, QStringView text, Qt::Alignment alignment,
                      const TextPainter& font, int lines) const;

    ReportTemplate m_template;
    const Tp07DataSet& m_data;
    QString m_title;
    QDate m_printDate;
    const ModuleTexts& m_texts;
    std::vector<HeaderLine> m_headerLines;
    std::vector<int> m_columnFields;
    std::vector<double> m_columnLeft; ///< and one more entry: the right edge of the last column
    std::vector<double> m_cellLeft;   ///< a record's cells: the columns less their padding
    std::vector<double> m_cellWidth;
    std::vector<int> m_groupFields;
    std::vector<int> m_pageFields; ///< the columns' fields, then the groups'
    mutable int m_pageFirstRow = -1;
    mutable std::vector<char16_t> m_pageChars; ///< the texts of the page's records, one after another
    mutable std::size_t m_pageCharsUsed = 0;   ///< of m_pageChars, the rest is room
    mutable QString m_groupText;               ///< a group header's text as it is put together
    QString m_continued;                       ///< after the text of a group continued from the page before
    mutable std::vector<TextSpan> m_pageTexts; ///< per record of the page, its m_pageFields' texts
    double m_labelWidth = 0;
    std::vector<std::vector<QString>> m_captionLines;
    std::unique_ptr<ReportGeometry> m_geometry;
    std::unique_ptr<ReportLayout> m_layout;
    std::unique_ptr<TextPainter> m_body;
    std::unique_ptr<TextPainter> m_bold;
    std::unique_ptr<TextPainter> m_titleText;
    std::unique_ptr<TextPainter> m_parameter;
    std::unique_ptr<TextPainter> m_parameterBold;
    std::unique_ptr<TextPainter> m_group;
    std::unique_ptr<TextPainter> m_footer;
};
