/*
 * Turns a data set and a template into pages painted one at a time on a ReportCanvas. The
 * constructor resolves field names, column edges, fonts and wrapped captions once; ReportLayout
 * then tells which items stand on which page. paintPage() lays out as far as it needs, reads the
 * page's texts into shared buffers, and paints header, items and footer from top to bottom. The
 * buffers hold one page's texts at a time and are changed by const methods, so one report must not
 * paint two pages at once from different threads.
 */
#include "Report.h"

#include "ModuleError.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "PainterCanvas.h"
#include "Tp07.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cstdint>
#include <cstring>

namespace {

// Sized in pixels rather than points, so that the size does not depend on the resolution of the
// device painted on.
QFont reportFont(int pixels, bool bold)
{
    QFont font;
    font.setFamilies({qs("Liberation Sans"), qs("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

bool hasLineBreak(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() <= u'\r' && (c == u'\n' || c == u'\r'))
            return true;
    }
    return false;
}

/// Line breaks inside a value would spill over the fixed row height.
QString oneLine(QString text)
{
    // simplified() also trims the ends and turns every run of whitespace into one space; a text
    // without a line break keeps its spacing.
    if (hasLineBreak(text))
        text = text.simplified();
    return text;
}

// Header parts kept by a canvas that keeps what repeats on every page (ReportCanvas::drawRepeated).
enum RepeatedPart { PageHeader, FooterStart };

// Records laid out per step when the whole report is needed at once.
constexpr int LayoutStep = 1 << 16;
// Records laid out per step while looking for the end of one page: a few pages' worth.
constexpr int PageStep = 256;

/// The fonts of a report, in the sizes its geometry gives them.
struct ReportFonts
{
    explicit ReportFonts(const ReportGeometry& g)
        : body(reportFont(g.bodyPixels, false)), bold(reportFont(g.bodyPixels, true)),
          title(reportFont(g.titlePixels, true)), parameter(reportFont(g.parameterPixels, false)),
          parameterBold(reportFont(g.parameterPixels, true)), group(reportFont(g.groupPixels, true)),
          footer(reportFont(g.footerPixels, false))
    {}

    QFont body, bold, title, parameter, parameterBold, group, footer;
};

// The lines counted here must be the ones the constructor puts into m_headerLines, as the geometry
// is made for this number. With an export date and a maker but no owner it is 2.
ReportGeometry geometryOf(const ReportTemplate& reportTemplate, const ReportParameters& parameters)
{
    const int headerLines = int(parameters.exportDate.has_value()) + int(parameters.owner.has_value()) +
                            int(parameters.maker.has_value());
    return ReportGeometry(reportTemplate.orientation, reportTemplate.fontSize, reportTemplate.rowLines,
                          headerLines);
}

const QColor GridColour(160, 160, 160);
const QColor StripeColour(242, 242, 242);
const QColor GroupColour(225, 232, 242);

} // namespace

// The data set and the texts are kept by reference, and the header lines keep pointers to labels
// from the texts, so both must outlive the report.
Report::Report(ReportTemplate reportTemplate, const Tp07DataSet& data, QString title,
               const ReportParameters& parameters, bool grouped, QDate printDate, const ModuleTexts& texts)
    : m_template(std::move(reportTemplate)), m_data(data), m_title(std::move(title)), m_printDate(printDate),
      m_texts(texts)
{
    if (parameters.exportDate)
        m_headerLines.push_back({texts.exportDate, *parameters.exportDate});
    if (parameters.owner)
        m_headerLines.push_back({texts.owner, *parameters.owner});
    if (parameters.maker)
        m_headerLines.push_back({texts.maker, *parameters.maker});

    // Resolving names here means that an unknown field ends the construction, before any page is
    // laid out.
    auto fieldOf = [&](const QString& name) {
        const int field = data.fieldIndex(name);
        if (field < 0)
            throw ModuleError(
                qs(texts.templateUnreadable).arg(m_template.path, qs(texts.templateUnknownField).arg(name)));
        return field;
    };
    for (const TemplateColumn& column : m_template.columns)
        m_columnFields.push_back(fieldOf(column.field));
    // Without grouping m_groupFields stays empty, and the layout is made without group fields.
    if (grouped) {
        for (const TemplateGroup& group : m_template.groups)
            m_groupFields.push_back(fieldOf(group.field));
    }

    m_geometry = std::make_unique<ReportGeometry>(geometryOf(m_template, parameters));
    // Template widths are shares, not measures: widths of 1 and 3 on a content width of 1000 give
    // columns of 250 and 750.
    double totalShare = 0;
    for (const TemplateColumn& column : m_template.columns)
        totalShare += column.width;
    double left = m_geometry->marginLeft;
    for (const TemplateColumn& column : m_template.columns) {
        m_columnLeft.push_back(left);
        left += m_geometry->contentWidth() * column.width / totalShare;
    }
    // Taken from the geometry instead of the running sum, so rounding in the additions cannot move
    // the right edge.
    m_columnLeft.push_back(m_geometry->marginLeft + m_geometry->contentWidth());
    for (std::size_t column = 0; column + 1 < m_columnLeft.size(); ++column) {
        const double padding = m_geometry->cellPadding;
        m_cellLeft.push_back(m_columnLeft[column] + padding);
        m_cellWidth.push_back(m_columnLeft[column + 1] - m_columnLeft[column] - padding - padding);
    }

    const ReportFonts fonts(*m_geometry);
    m_body = std::make_unique<TextPainter>(fonts.body);
    m_bold = std::make_unique<TextPainter>(fonts.bold);
    m_titleText = std::make_unique<TextPainter>(fonts.title);
    m_parameter = std::make_unique<TextPainter>(fonts.parameter);
    m_parameterBold = std::make_unique<TextPainter>(fonts.parameterBold);
    m_group = std::make_unique<TextPainter>(fonts.group);
    m_footer = std::make_unique<TextPainter>(fonts.footer);

    // The page header is the same on every page: its measuring is done once.
    for (const HeaderLine& line : m_headerLines)
        m_labelWidth = std::max(m_labelWidth, m_parameterBold->metrics().horizontalAdvance(qs(line.label)));
    // The widest label plus 60 units is the place where all the values start, so that they line
    // up.
    m_labelWidth += 60;
    // Captions are wrapped to the whole column width, without padding, because paintHeader() draws
    // them in cells of that same width.
    for (std::size_t column = 0; column < m_template.columns.size(); ++column)
        m_captionLines.push_back(wrapped(m_template.columns[column].caption, *m_bold,
                                         m_columnLeft[column + 1] - m_columnLeft[column], 2));

    m_continued = u' ' + qs(texts.continued);
    // Columns come first and groups after them; readPageTexts() and paintGroupHeader() find a
    // group's text by adding its level to the number of columns.
    m_pageFields = m_columnFields;
    m_pageFields.insert(m_pageFields.end(), m_groupFields.begin(), m_groupFields.end());
    m_layout = std::make_unique<ReportLayout>(data, m_groupFields, *m_geometry, 1);
}

Report::~Report() = default;

// Goes through the same geometryOf() and ReportFonts as the constructor, so the sizes loaded are
// the ones the report will ask for. The painters themselves are dropped at once.
void Report::loadFonts(const ReportTemplate& reportTemplate, const ReportParameters& parameters)
{
    const ReportFonts fonts(geometryOf(reportTemplate, parameters));
    for (const QFont* font : {&fonts.body, &fonts.bold, &fonts.title, &fonts.parameter, &fonts.parameterBold,
                              &fonts.group, &fonts.footer})
        TextPainter{*font};
}

int Report::pageCount() const
{
    // layOut() returns true once nothing is left, so the loop runs in steps of up to 65536 records
    // until the count is final.
    while (!m_layout->layOut(LayoutStep)) {
    }
    return m_layout->pageCount();
}

void Report::layOutPage(int page) const
{
    // page counts from 0, so page 3 needs four ready pages. The loop also ends when the layout is
    // complete, which leaves a page past the last one not ready.
    while (m_layout->readyPages() <= page && !m_layout->layOut(PageStep)) {
    }
}

void Report::paintPage(QPainter& painter, int page) const
{
    // Whatever the canvas changes on the caller's painter is undone by restore() below.
    painter.save();
    PainterCanvas canvas(painter);
    paintPage(canvas, page);
    painter.restore();
}

void Report::paintPage(ReportCanvas& canvas, int page) const
{
    // Must come first: the item range and continued levels asked for below belong to a page that
    // has been laid out.
    layOutPage(page);
    const ReportGeometry& g = *m_geometry;
    canvas.drawRepeated(PageHeader, [&] { paintHeader(canvas); });

    double y = g.bodyTop();
    const int firstItem = m_layout->firstItem(page);
    const int continued = m_layout->continuedLevels(page);
    const int endItem = m_layout->endItem(page);
    // Must precede the painting of items, since pageText() only looks into the buffers filled
    // here.
    readPageTexts(firstItem, endItem);
    // Groups still open from the page before get their headers again. The first item's row lies in
    // those groups and so supplies their texts.
    for (int level = 0; level < continued; ++level) {
        paintGroupHeader(canvas, y, level, m_layout->item(firstItem).row, true);
        y += g.groupHeight;
    }
    for (int index = firstItem; index < endItem; ++index) {
        const ReportItem item = m_layout->item(index);
        switch (item.kind) {
        case ReportItem::Kind::Record:
            paintRecord(canvas, y, item.row);
            break;
        case ReportItem::Kind::GroupHeader:
            paintGroupHeader(canvas, y, item.level, item.row, false);
            break;
        case ReportItem::Kind::Summary:
            paintSummary(canvas, y);
            break;
        }
        // Moves on by the height the layout gives the item, so painted positions agree with the
        // page breaks.
        y += m_layout->itemHeight(item);
    }
    paintFooter(canvas, page);
}

// Group headers count as well, since their row is the record whose text they show. A summary has
// no record, so a page with nothing else gives -1 and -1.
std::pair<int, int> Report::recordsOf(int firstItem, int endItem) const
{
    int first = -1;
    int last = -1;
    for (int index = firstItem; index < endItem; ++index) {
        const ReportItem item = m_layout->item(index);
        if (item.kind == ReportItem::Kind::Summary)
            continue;
        if (first < 0)
            first = item.row;
        last = item.row;
    }
    return {first, last};
}

bool Report::pageReady(int page) const
{
    layOutPage(page);
    const auto [first, last] = recordsOf(m_layout->firstItem(page), m_layout->endItem(page));
    // The end of the range is exclusive, hence last + 1. A page without records has no texts to
    // wait for and is ready.
    return first < 0 || m_data.textsReady(first, last + 1, m_pageFields);
}

void Report::readPageTexts(int firstItem, int endItem) const
{
    // The page's records come one after another: their texts are read at once.
    const auto [first, last] = recordsOf(firstItem, endItem);
    m_pageFirstRow = first;
    m_pageTexts.clear();
    m_pageCharsUsed = 0; // the room stays for the next page
    if (first < 0)
        return;
    const std::size_t perRow = m_pageFields.size();
    const std::size_t columns = m_columnFields.size();
    // One span per record and field: 40 records with 5 columns and 1 group need 240. The group
    // text of the page's third record is then at 2 * 6 + 5 = 17.
    m_pageTexts.resize(std::size_t(last - first + 1) * perRow);
    m_data.texts(first, last + 1, m_pageFields, [&](int row, std::span<const QStringView> texts) {
        TextSpan* to = m_pageTexts.data() + std::size_t(row - first) * perRow;
        // Only column texts go through the template's printed(); group texts are kept as the data
        // set gives them.
        for (std::size_t k = 0; k < perRow; ++k)
            to[k] = keepPageText(k < columns ? m_template.columns[k].printed(texts[k]) : texts[k]);
        return true;
    });
}

// Appends the text to m_pageChars and returns its place as an offset, not a pointer, because the
// buffer may move when it grows for a later text.
Report::TextSpan Report::keepPageText(QStringView text) const
{
    const auto length = std::size_t(text.size());
    // Growing to at least double the size keeps reallocations few; a single text longer than that
    // gets exactly the room it needs.
    if (m_pageCharsUsed + length > m_pageChars.size())
        m_pageChars.resize(std::max(m_pageCharsUsed + length, 2 * m_pageChars.size()));
    // Copied four characters at a time, looking out for the control characters a line break is
    // made of: a character below 14 makes its lane's top bit set in (w - 14 per lane) & ~w.
    const char16_t* from = text.utf16();
    // Fetched after the resize, which may have moved the buffer.
    char16_t* to = m_pageChars.data() + m_pageCharsUsed;
    std::uint64_t control = 0;
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        std::uint64_t w;
        std::memcpy(&w, from + i, sizeof w);
        std::memcpy(to + i, &w, sizeof w);
        // For a line feed 10 - 14 borrows and sets the top bit, while 'A' gives 65 - 14 = 51 and
        // leaves it clear. The & ~w drops characters from 0x8000 on, whose top bit is set anyway.
        control |= (w - 0x000e000e000e000eull) & ~w & 0x8000800080008000ull;
    }
    // The last three characters at most, with the same limit: 13 and below.
    for (; i < length; ++i) {
        to[i] = from[i];
        control |= from[i] <= u'\r';
    }
    // The bits only raise a suspicion: a tab sets them too. hasLineBreak() decides, so a text with
    // a tab alone stays as copied.
    if (control != 0 && hasLineBreak(text)) {
        const QString flat = text.toString().simplified();
        // Overwrites the raw copy. The simplified text is never longer than the original, so the
        // room made above is enough.
        std::copy(flat.utf16(), flat.utf16() + flat.size(), to);
        const TextSpan span{m_pageCharsUsed, std::size_t(flat.size())};
        m_pageCharsUsed += span.length;
        return span;
    }
    const TextSpan span{m_pageCharsUsed, length};
    m_pageCharsUsed += length;
    return span;
}

// The row must be among the records last read by readPageTexts(). The view points into m_pageChars
// and is good only until the next page's texts are read.
QStringView Report::pageText(int row, std::size_t field) const
{
    const TextSpan span = m_pageTexts[std::size_t(row - m_pageFirstRow) * m_pageFields.size() + field];
    return QStringView(m_pageChars.data() + span.start, qsizetype(span.length));
}

void Report::paintHeader(ReportCanvas& canvas) const
{
    const ReportGeometry& g = *m_geometry;
    const double left = g.marginLeft;
    const double width = g.contentWidth();

    m_titleText->draw(canvas, QRectF(left, g.marginTop, width, g.titleHeight), m_title, Qt::AlignLeft);

    const double labelWidth = m_labelWidth;
    double y = g.marginTop + g.titleHeight;
    for (const HeaderLine& line : m_headerLines) {
        m_parameterBold->draw(canvas, QRectF(left, y, labelWidth, g.parameterLineHeight), qs(line.label),
                              Qt::AlignLeft);
        m_parameter->draw(canvas, QRectF(left + labelWidth, y, width - labelWidth, g.parameterLineHeight),
                          oneLine(line.value), Qt::AlignLeft);
        y += g.parameterLineHeight;
    }

    const double top = g.captionTop();
    for (std::size_t column = 0; column < m_template.columns.size(); ++column) {
        const QRectF cell(m_columnLeft[column], top, m_columnLeft[column + 1] - m_columnLeft[column],
                          g.captionHeight);
        paintLines(canvas, cell, m_captionLines[column], m_template.columns[column].alignment, *m_bold);
    }
    canvas.drawLine(QPointF(left, g.bodyTop()), QPointF(left + width, g.bodyTop()), Qt::black, 8);
}

void Report::paintFooter(ReportCanvas& canvas, int page) const
{
    const ReportGeometry& g = *m_geometry;
    const double top = g.page.height() - g.marginBottom - g.footerHeight;
    const QRectF band(g.marginLeft, top + 40, g.contentWidth(), g.footerHeight - 40);
    // Only the rule and the print date are the same on every page; the page number has to stay
    // outside what a canvas may keep.
    canvas.drawRepeated(FooterStart, [&] {
        canvas.drawLine(QPointF(g.marginLeft, top + 40), QPointF(g.marginLeft + g.contentWidth(), top + 40),
                        GridColour, 6);
        m_footer->draw(canvas, band, qs(m_texts.printedOn).arg(m_printDate.toString(qs("d.M.yyyy"))),
                       Qt::AlignLeft);
    });
    // Until the layout is complete pageCount() of the layout is still growing, so an ellipsis
    // takes the total's place.
    const QString total = m_layout->complete() ? QString::number(m_layout->pageCount()) : qs("…");
    m_footer->draw(canvas, band, qs(m_texts.pageOf).arg(page + 1).arg(total), Qt::AlignRight);
}

void Report::paintGroupHeader(ReportCanvas& canvas, double y, int level, int row, bool continued) const
{
    const ReportGeometry& g = *m_geometry;
    const TemplateGroup& group = m_template.groups[std::size_t(level)];
    // Each level moves in by three times the body font's size: with 100 pixels, level 2 starts 600
    // units in.
    const double indent = level * 3 * g.bodyPixels;
    const QRectF band(g.marginLeft + indent, y, g.contentWidth() - indent, g.groupHeight);
    // Only the outermost level is shaded, on the middle 80 percent of its height, which leaves a
    // gap to the rows above and below.
    if (level == 0)
        canvas.fillRect(band.adjusted(0, g.groupHeight * 0.1, 0, -g.groupHeight * 0.1), GroupColour);

    // Put together in one string kept for it: no new one per header.
    QString& text = m_groupText;
    text.clear();
    if (!group.caption.isEmpty()) {
        text += group.caption;
        text += QLatin1StringView(": ");
    }
    text += pageText(row, m_columnFields.size() + std::size_t(level));
    if (continued)
        text += m_continued;
    m_group->draw(canvas, band.adjusted(g.cellPadding, 0, -g.cellPadding, 0), text, Qt::AlignLeft);
}

void Report::paintRecord(ReportCanvas& canvas, double y, int row) const
{
    const ReportGeometry& g = *m_geometry;
    // Striped by the record's number in the data set, not its place on the page, so a record keeps
    // its shade wherever the page breaks fall. Filled first, as the texts go on top.
    if (row % 2 == 1)
        canvas.fillRect(QRectF(g.marginLeft, y, g.contentWidth(), g.rowHeight), StripeColour);
    // Cells as the column's rectangle less the padding all round; on one line the texts of a
    // record share their baseline.
    const double top = y + g.cellPadding;
    const double height = g.rowHeight - g.cellPadding - g.cellPadding;
    const double baseline = m_body->centredBaseline(top, height);
    for (std::size_t column = 0; column < m_template.columns.size(); ++column) {
        const Qt::Alignment alignment = m_template.columns[column].alignment;
        const QStringView text = pageText(row, column);
        if (m_template.rowLines <= 1)
            m_body->drawAt(canvas, m_cellLeft[column], baseline, m_cellWidth[column], text, alignment);
        else
            paintWrapped(canvas, QRectF(m_cellLeft[column], top, m_cellWidth[column], height), text,
                         alignment, *m_body, m_template.rowLines);
    }
}

void Report::paintSummary(ReportCanvas& canvas, double y) const
{
    const ReportGeometry& g = *m_geometry;
    // The rule lies 20 units below the item's top, and the text gets the height that remains under
    // it.
    canvas.drawLine(QPointF(g.marginLeft, y + 20), QPointF(g.marginLeft + g.contentWidth(), y + 20),
                    Qt::black, 6);
    m_bold->draw(canvas, QRectF(g.marginLeft + g.cellPadding, y + 20, g.contentWidth(), g.summaryHeight - 20),
                 qs(m_texts.recordCount).arg(m_layout->recordCount()), Qt::AlignLeft);
}

void Report::paintWrapped(ReportCanvas& canvas, const QRectF& cell, QStringView text, Qt::Alignment alignment,
                          const TextPainter& font, int lines) const
{
    // Most texts fit on one line: drawn as paintLines() draws a single line, without a copy.
    if (!hasLineBreak(text) && font.fits(text, cell.width())) {
        const double lineHeight = m_geometry->textLineHeight;
        font.draw(
            canvas,
            QRectF(cell.left(), cell.top() + (cell.height() - lineHeight) / 2, cell.width(), lineHeight),
            text, alignment);
        return;
    }
    // Reached for texts with a line break or too wide for the cell; wrapped() removes the breaks
    // before it measures.
    paintLines(canvas, cell, wrapped(text, font, cell.width(), lines), alignment, font);
}

// An empty text gives no parts at all, so paintLines() draws nothing for it.
std::vector<QString> Report::wrapped(QStringView text, const TextPainter& font, double width, int lines)
{
    if (text.isEmpty())
        return {};
    const QString flat = oneLine(text.toString());
    // When fits() says no, the measured advance has the last word, which spares a text that does
    // fit the line breaking below.
    if (font.fits(flat, width) || font.metrics().horizontalAdvance(flat) <= width)
        return {flat};

    // Break into at most `lines` lines; the last one takes the rest of the text, shortened.
    QTextLayout layout(flat, font.font());
    layout.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    // Ends at the permitted number of lines, or sooner when createLine() finds no text left.
    while (int(ranges.size()) < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line is only filled once it has a width, so its start and length must be read after
        // this.
        line.setLineWidth(width);
        ranges.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    std::vector<QString> parts;
    // With two lines where the second starts at character 25 of 60, the first part gets characters
    // 0 to 24 and the second all 35 others, even if they are too wide: shortening is left to the
    // drawing. Trimming drops the space at which a line was broken.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        parts.push_back(
            (i + 1 == ranges.size() ? flat.mid(ranges[i].first) : flat.mid(ranges[i].first, ranges[i].second))
                .trimmed());
    return parts;
}

void Report::paintLines(ReportCanvas& canvas, const QRectF& cell, const std::vector<QString>& parts,
                        Qt::Alignment alignment, const TextPainter& font) const
{
    const double lineHeight = m_geometry->textLineHeight;
    // Two lines of 100 in a cell 300 high start 50 below its top. A block taller than the cell
    // gets a negative offset and sticks out equally above and below.
    const double blockTop = cell.top() + (cell.height() - lineHeight * double(parts.size())) / 2;
    for (std::size_t i = 0; i < parts.size(); ++i)
        font.draw(canvas, QRectF(cell.left(), blockTop + lineHeight * double(i), cell.width(), lineHeight),
                  parts[i], alignment);
}
