/*
 * Shows a report's pages as a vertical stack in a scroll area, painting each page into an image
 * that is kept for later repaints. The scroll bar's value is the one record of the position:
 * currentPage() derives the page from it and showPage() sets it. Zoom, fit and layout changes
 * alter the page stride or the number of pages, so they refresh the scroll ranges before moving to
 * a page. Cached images are valid for one zoom and are dropped when it changes. A failure to paint
 * sets a flag that stops further painting and is passed to the owner's handler.
 */
#include "PageView.h"

#include "Report.h"
#include "ReportGeometry.h"
#include "WaitCursor.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Gap = 12;
constexpr std::size_t CachedPages = 6;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 6.0;

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QString::fromUtf8("Tp07_Strany"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PageView::setReport(const Report& report)
{
    m_report = &report;
    m_cache.clear();
    // The order matters: the fit sets the zoom, the zoom sets the scroll range, and showPage() can
    // only reach positions inside that range.
    applyFit();
    updateScrollBars();
    showPage(0);
}

QSize PageView::pageSizePixels() const
{
    if (!m_report)
        return QSize(1, 1);
    const double perUnit = logicalDpiX() / ReportGeometry::UnitsPerInch * m_zoom;
    const QSizeF size = m_report->pageSize() * perUnit;
    // At least one pixel each way, so the stride is never zero and can be divided by.
    return QSize(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height()))));
}

int PageView::pageStride() const
{
    return pageSizePixels().height() + Gap;
}

void PageView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Read before the zoom changes, because the page is worked out from the scroll value and the
    // old stride.
    const int page = currentPage();
    m_fit = Fit::None;
    if (zoom != m_zoom) {
        m_zoom = zoom;
        m_cache.clear();
    }
    updateScrollBars();
    showPage(page);
}

void PageView::setFit(Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    applyFit();
    updateScrollBars();
    showPage(page);
}

void PageView::applyFit()
{
    if (m_fit == Fit::None || !m_report)
        return;
    const double unitsToPixels = logicalDpiX() / ReportGeometry::UnitsPerInch;
    const QSizeF page = m_report->pageSize() * unitsToPixels;
    const double byWidth = (viewport()->width() - 2 * Gap) / page.width();
    const double byHeight = (viewport()->height() - 2 * Gap) / page.height();
    // With a viewport 824 pixels wide and a page of 600 at zoom 1, the width gives (824 - 24) /
    // 600 = 1.33. A viewport narrower than the two gaps gives a negative value, which the clamp
    // turns into MinZoom.
    const double zoom =
        std::clamp(m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight), MinZoom, MaxZoom);
    // The cached images survive a resize that leaves the zoom as it was, such as a change of
    // height alone when fitting the width.
    if (std::abs(zoom - m_zoom) > 1e-6) {
        m_zoom = zoom;
        m_cache.clear();
    }
}

void PageView::updateScrollBars()
{
    const QSize page = pageSizePixels();
    // Summed in 64 bits, since thousands of pages at a high zoom can exceed an int. The limit of
    // half the int range leaves room for adding a viewport height to the scroll value. Three pages
    // of 1000 pixels give 3 * 1012 + 12 = 3048.
    const qint64 total = qint64(readyPages()) * pageStride() + Gap;
    const int height = int(std::min<qint64>(total, std::numeric_limits<int>::max() / 2));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Gap - viewport()->width()));
}

int PageView::currentPage() const
{
    // The current page is the one found a third of the viewport down, or half a stride down if
    // that is less. With a stride of 1112 and a viewport of 900, scrolling to 900 probes 1200 and
    // gives page 1. For small pages the half stride keeps the probe inside the page that
    // showPage() put at the top.
    const int y = verticalScrollBar()->value() + std::min(viewport()->height() / 3, pageStride() / 2);
    return std::clamp(y / pageStride(), 0, std::max(0, readyPages() - 1));
}

void PageView::showPage(int page)
{
    page = std::clamp(page, 0, std::max(0, readyPages() - 1));
    verticalScrollBar()->setValue(page * pageStride());
    viewport()->update();
    // Needed here as well, since setValue() does not lead to scrollContentsBy() when the value
    // stays the same.
    notifyPage();
}

void PageView::showLastPage()
{
    if (m_failed || !m_report)
        return;
    if (m_completeLayout) {
        if (!m_completeLayout())
            return;
    } else {
        try {
            WaitCursor busy;
            m_report->pageCount();
        } catch (const std::exception& error) {
            fail(error);
            return;
        }
    }
    // The range has to grow first, or the scroll bar would stop at the end of the pages known
    // before.
    layoutProgressed();
    showPage(m_report->readyPages() - 1);
}

void PageView::layoutProgressed()
{
    if (!m_report)
        return;
    updateScrollBars();
    if (m_report->layoutComplete()) {
        // The pages shown so far were painted without the page total.
        m_cache.clear();
        viewport()->update();
    }
    // Called directly, so the handler runs even when the current page is the same, unlike in
    // notifyPage().
    if (m_onPageChange)
        m_onPageChange(currentPage());
}

void PageView::fail(const std::exception& error)
{
    m_failed = true;
    m_cache.clear();
    viewport()->update();
    if (m_onError)
        m_onError(error);
}

void PageView::notifyPage()
{
    const int page = currentPage();
    if (page != m_lastNotifiedPage) {
        // Stored before the call, so a handler that leads back here for the same page is not
        // called again.
        m_lastNotifiedPage = page;
        if (m_onPageChange)
            m_onPageChange(page);
    }
}

int PageView::readyPages() const
{
    return m_report ? m_report->readyPages() : 0;
}

bool PageView::isCached(int page) const
{
    return std::any_of(m_cache.begin(), m_cache.end(),
                       [page](const CachedPage& cached) { return cached.page == page; });
}

QImage PageView::pageImage(int page)
{
    if (!m_report)
        return QImage();
    for (const CachedPage& cached : m_cache) {
        if (cached.page == page)
            return cached.image;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = pageSizePixels();
    // The image holds physical pixels, while the painter below works in logical ones through the
    // device pixel ratio.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Taken from the rounded width, not from the zoom, so the page fills the image exactly
        // from side to side.
        const double scale = double(size.width()) / m_report->pageSize().width();
        painter.scale(scale, scale);
        m_report->paintPage(painter, page);
    }
    // Room at least for the pages in sight, each painted once.
    if (m_cache.size() >= std::max(CachedPages, m_pagesInSight))
        m_cache.erase(m_cache.begin());
    // Reached only when paintPage() did not throw, so a half-painted page is not kept. The entry
    // dropped above is the one painted longest ago, not the one used longest ago.
    m_cache.push_back({page, image});
    return image;
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (m_failed || readyPages() == 0)
        return;
    const QSize size = pageSizePixels();
    const int stride = pageStride();
    const int top = verticalScrollBar()->value();
    const int left = std::max(Gap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    // With a stride of 1012, top 1015 and a viewport of 900, first is 1003 / 1012 = 0 and last is
    // 1915 / 1012 = 1.
    const int first = std::max(0, (top - Gap) / stride);
    const int last = std::min(readyPages() - 1, (top + viewport()->height()) / stride);
    // Set before any page is painted, because pageImage() sizes the cache by it. With less room
    // than pages in sight, they would push each other out and the repaints would not end.
    m_pagesInSight = std::size_t(std::max(0, last - first + 1));
    bool allInSight = true;
    try {
        // One page not painted before is painted per turn, the current one first: another shows
        // as a blank sheet until the turn after, so that the page in sight comes without waiting
        // for those around it.
        const int current = std::clamp(currentPage(), first, std::max(first, last));
        bool paintedOne = false;
        if (current <= last && !isCached(current)) {
            pageImage(current);
            paintedOne = true;
        }
        for (int page = first; page <= last; ++page) {
            const QPoint at(left, Gap + page * stride - top);
            // The shadow where the page, opaque, leaves it seen: along its right and bottom edges.
            const QColor shadow(0, 0, 0, 80);
            painter.fillRect(QRect(at.x() + size.width(), at.y() + 3, 3, size.height()), shadow);
            painter.fillRect(QRect(at.x() + 3, at.y() + size.height(), size.width() - 3, 3), shadow);
            if (!isCached(page)) {
                if (paintedOne) {
                    painter.fillRect(QRect(at, size), Qt::white);
                    // Queued, so the event loop can handle input before the next page is painted.
                    QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update),
                                              Qt::QueuedConnection);
                    allInSight = false;
                    continue;
                }
                paintedOne = true;
            }
            painter.drawImage(at, pageImage(page));
        }
    } catch (const std::exception& error) {
        // An exception must not cross Qt's event loop: stop painting and let the owner report it.
        m_failed = true;
        m_cache.clear();
        if (m_onError)
            m_onError(error);
        return;
    }
    // The handler is taken out before it is called, so it runs once even if it causes another
    // paint.
    if (allInSight && m_onFirstPaint)
        std::exchange(m_onFirstPaint, nullptr)();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    // Read before the new fit changes the stride. Without a fit the scroll value is left alone,
    // apart from the new range.
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit != Fit::None) {
        applyFit();
        updateScrollBars();
        showPage(page);
    } else {
        updateScrollBars();
    }
}

void PageView::scrollContentsBy(int, int)
{
    // Pages are placed from the scroll value on each paint, so the viewport is repainted instead
    // of having its pixels moved.
    viewport()->update();
    notifyPage();
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(currentPage() + 1);
        break;
    case Qt::Key_PageUp:
        showPage(currentPage() - 1);
        break;
    case Qt::Key_Home:
        showPage(0);
        break;
    case Qt::Key_End:
        showLastPage();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The factors are reciprocal, so a step in and a step out return to the same zoom, except
        // at the limits: 5 goes to 6, not 6.25, and then back to 4.8.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
