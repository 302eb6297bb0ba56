#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <exception>
#include <functional>
#include <vector>

class Report;

/// The preview's pages, stacked vertically. Only the pages in sight are painted, each into a
/// small cache of images, so a report of thousands of pages opens as fast as one of a single page.
///
/// A view may be shown before its report is made (while the report's data is still being read):
/// it shows no page until setReport().
class PageView : public QAbstractScrollArea
{
public:
    enum class Fit { Width, WholePage, None };

    explicit PageView(QWidget* parent);

    /// The report whose pages the view shows from now on; it must outlive the view.
    void setReport(const Report& report);

    /// Called with a message when painting a page failed (the data could not be read); the view
    /// paints nothing more afterwards.
    void setErrorHandler(std::function<void(const std::exception&)> handler)
    {
        m_onError = std::move(handler);
    }
    /// Lays out the rest of the report before the last page is shown; false when it did not
    /// (cancelled, or the data could not be read). Without one the view does it with the wait cursor.
    void setLayoutCompleter(std::function<bool()> completer) { m_completeLayout = std::move(completer); }
    /// Called when the page at the top of the view changes.
    void setPageChangeHandler(std::function<void(int)> handler) { m_onPageChange = std::move(handler); }
    /// Called once, after the view has first painted all the pages in sight.
    void setFirstPaintHandler(std::function<void()> handler) { m_onFirstPaint = std::move(handler); }

    int currentPage() const;
    void showPage(int page);
    /// Completes the report's layout and shows its last page.
    void showLastPage();
    /// Called when more of the report has been laid out: the pages grow, and once the layout is
    /// complete the pages shown are painted again with the page total.
    void layoutProgressed();
    /// Stops painting after the report's data could not be read, and tells the error handler.
    void fail(const std::exception& error);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    /// The page's image at the current zoom, as the view shows it (for checks and the cache); a
    /// null image without a report.
    QImage pageImage(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct CachedPage
    {
        int page = -1;
        QImage image;
    };

    /// None without a report.
    int readyPages() const;
    bool isCached(int page) const;
    QSize pageSizePixels() const;
    int pageStride() const;
    void applyFit();
    void updateScrollBars();
    void notifyPage();

    const Report* m_report = nullptr;
    double m_zoom = 1.0; ///< device-independent pixels per page unit, relative to 100 % on screen
    Fit m_fit = Fit::Width;
    std::vector<CachedPage> m_cache;
    std::size_t m_pagesInSight = 0; ///< as the last paint found them
    bool m_failed = false;
    int m_lastNotifiedPage = -1;
    std::function<void(const std::exception&)> m_onError;
    std::function<void(int)> m_onPageChange;
    std::function<bool()> m_completeLayout;
    std::function<void()> m_onFirstPaint;
};
