#include "PreviewDialog.h"

#include "SaveFileDialog.h"

#include "Clock.h"
#include "ErrorText.h"
#include "ModuleMessage.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "PageView.h"
#include "Report.h"
#include "ReportOutput.h"
#include "WaitCursor.h"
#include "WorkProgress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// While the preview counts the pages it reads records in small steps for at most this long per
// turn of the event loop, so the window stays responsive however slow the data is.
constexpr int LayoutStep = 256;
constexpr qint64 LayoutSliceMs = 20;
// The pages a window of the usual size shows at first: the first and the top of the second.
constexpr int FirstPagesInSight = 2;
constexpr int CountingStartsAtLatestMs = 250;

/// A progress box for long outputs; its cancel button stops the output.
class OutputProgress
{
public:
    OutputProgress(QWidget* parent, const ModuleTexts& texts, int pages)
        : m_texts(texts), m_pages(pages),
          m_progress(parent, "Tp07_Prubeh", qs(texts.rendering).arg(1).arg(pages), qs(texts.cancel), 0, pages,
                     800)
    {}

    bool operator()(int done)
    {
        if (done % 10 == 0)
            m_progress.setLabelText(qs(m_texts.rendering).arg(done + 1).arg(m_pages));
        return m_progress.step(done);
    }

private:
    const ModuleTexts& m_texts;
    int m_pages;
    WorkProgress m_progress;
};

QString suggestedFileName(const QString& title)
{
    QString name;
    for (const QChar c : title)
        name += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u' ');
    name = name.simplified();
    if (name.isEmpty())
        name = qs("zostava");
    return name + qs(".pdf");
}

} // namespace

PreviewDialog::PreviewDialog(const ModuleTexts& texts, const QString& title, QWidget* parent)
    : QDialog(parent), m_texts(texts)
{
    setObjectName(qs("Tp07_Nahled"));
    setWindowTitle(qs(texts.previewTitle).arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(qs("Tp07_Nastroje"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_toolBar);

    m_view = new PageView(this);
    layout->addWidget(m_view, 1);

    QAction* print =
        addToolAction("Akce_Tisk", texts.print, "document-print", QStyle::SP_FileIcon, QKeySequence::Print);
    QAction* save = addToolAction("Akce_UlozitPdf", texts.savePdf, "document-save-as",
                                  QStyle::SP_DialogSaveButton, QKeySequence::Save);
    m_toolBar->addSeparator();
    QAction* first = addToolAction("Akce_PrvniStrana", texts.firstPage, "go-first", PreviewGlyph::First);
    QAction* previous =
        addToolAction("Akce_PredchoziStrana", texts.previousPage, "go-previous", PreviewGlyph::Previous);
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(qs("La_Strana"));
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    m_toolBar->addWidget(m_pageLabel);
    QAction* next = addToolAction("Akce_DalsiStrana", texts.nextPage, "go-next", PreviewGlyph::Next);
    QAction* last = addToolAction("Akce_PosledniStrana", texts.lastPage, "go-last", PreviewGlyph::Last);
    m_toolBar->addSeparator();
    QAction* zoomOut = addToolAction("Akce_Zmensit", texts.zoomOut, "zoom-out", PreviewGlyph::ZoomOut,
                                     QKeySequence::ZoomOut);
    QAction* zoomIn =
        addToolAction("Akce_Zvetsit", texts.zoomIn, "zoom-in", PreviewGlyph::ZoomIn, QKeySequence::ZoomIn);
    QAction* fitWidth =
        addToolAction("Akce_NaSirku", texts.fitWidth, "zoom-fit-width", PreviewGlyph::FitWidth);
    QAction* wholePage =
        addToolAction("Akce_CelaStrana", texts.wholePage, "zoom-fit-best", PreviewGlyph::WholePage);
    m_toolBar->addSeparator();
    QAction* close = addToolAction("Akce_Zavrit", texts.close, "window-close", PreviewGlyph::Close);
    for (QAction* action : {first, previous, next, last, zoomOut, zoomIn, fitWidth, wholePage})
        m_toolBar->widgetForAction(action)->setProperty("toolButtonStyle", int(Qt::ToolButtonIconOnly));
    m_captioned = {print, save, close};
    // Until the report is there, only closing does something.
    m_needReport = {print, save, first, previous, next, last, zoomOut, zoomIn, fitWidth, wholePage};

    connect(print, &QAction::triggered, this, &PreviewDialog::print);
    connect(save, &QAction::triggered, this, &PreviewDialog::savePdf);
    connect(first, &QAction::triggered, this, [this] { m_view->showPage(0); });
    connect(previous, &QAction::triggered, this, [this] { m_view->showPage(m_view->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { m_view->showPage(m_view->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { m_view->showLastPage(); });
    connect(zoomOut, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    connect(zoomIn, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    connect(fitWidth, &QAction::triggered, this, [this] { m_view->setFit(PageView::Fit::Width); });
    connect(wholePage, &QAction::triggered, this, [this] { m_view->setFit(PageView::Fit::WholePage); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
    for (QAction* action : std::as_const(m_needReport))
        action->setEnabled(false);

    m_view->setPageChangeHandler([this](int page) { updatePageLabel(page); });
    m_view->setErrorHandler([this](const std::exception& error) { fail(error); });
    m_view->setLayoutCompleter([this] { return completeLayout(); });

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &PreviewDialog::continueLayout);

    const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    resize(std::min(1100, available.width() * 9 / 10), available.height() * 9 / 10);
    m_view->setFocus();
}

PreviewDialog::PreviewDialog(const Report& report, const ModuleTexts& texts, QWidget* parent)
    : PreviewDialog(texts, report.title(), parent)
{
    setReport(report);
}

void PreviewDialog::setReport(const Report& report)
{
    m_report = &report;
    for (QAction* action : std::as_const(m_needReport))
        action->setEnabled(true);
    if (!report.layoutComplete()) {
        // The pages in sight when the window opens are laid out now; counting the rest waits until
        // they are on the screen, so that the first page does not wait for a step of it. (A page
        // that cannot be read fails when it is painted.)
        try {
            report.layOutPage(FirstPagesInSight - 1);
        } catch (const std::exception&) {
        }
        const auto startCounting = [this] {
            if (!m_layoutTimer->isActive() && m_failure.isEmpty() && !m_report->layoutComplete())
                m_layoutTimer->start();
        };
        m_view->setFirstPaintHandler(startCounting);
        // Also where the view is not painted soon (the window minimized, say). A timer of the
        // window's own: one left to the event loop would outlive the module's unloading.
        auto* latest = new QTimer(this);
        latest->setSingleShot(true);
        connect(latest, &QTimer::timeout, this, startCounting);
        latest->start(CountingStartsAtLatestMs);
    }
    m_view->setReport(report);
    updatePageLabel(m_view->currentPage());
}

void PreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitToolBar();
}

void PreviewDialog::fitToolBar()
{
    // A tool bar too wide for the window hides its last tools behind an extension button, whose
    // arrows the style draws dark whatever the theme: on a narrow screen (a large scale) the
    // captions give way to their icons instead; they stay in the tooltips.
    auto style = [this](Qt::ToolButtonStyle toolStyle) {
        for (QAction* action : std::as_const(m_captioned))
            m_toolBar->widgetForAction(action)->setProperty("toolButtonStyle", int(toolStyle));
    };
    style(Qt::ToolButtonTextBesideIcon);
    if (m_toolBar->sizeHint().width() > width())
        style(Qt::ToolButtonIconOnly);
    m_fittedLabelWidth = m_pageLabel->sizeHint().width();
}

QAction* PreviewDialog::addToolAction(const char* objectName, const char* text, const char* themeIcon,
                                      QStyle::StandardPixmap fallback, const QKeySequence& shortcut)
{
    // The style's icon only where the theme has none: it is read from its image files when made.
    const QString name = qs(themeIcon);
    return addToolAction(objectName, text,
                         QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : style()->standardIcon(fallback),
                         shortcut);
}

QAction* PreviewDialog::addToolAction(const char* objectName, const char* text, const char* themeIcon,
                                      PreviewGlyph fallback, const QKeySequence& shortcut)
{
    const QString name = qs(themeIcon);
    return addToolAction(objectName, text,
                         QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : previewGlyph(fallback),
                         shortcut);
}

QAction* PreviewDialog::addToolAction(const char* objectName, const char* text, const QIcon& icon,
                                      const QKeySequence& shortcut)
{
    QAction* action = m_toolBar->addAction(icon, qs(text));
    action->setObjectName(qs(objectName));
    action->setToolTip(qs(text));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void PreviewDialog::updatePageLabel(int page)
{
    if (!m_report) {
        m_pageLabel->clear();
        return;
    }
    const QString total = m_report->layoutComplete() ? QString::number(m_report->readyPages()) : qs("…");
    m_pageLabel->setText(qs(m_texts.pageOf).arg(page + 1).arg(total));
    // A longer text (the total filled in, or the report given to a preview shown before it) may
    // leave the tools no room.
    if (isVisible() && m_pageLabel->sizeHint().width() > m_fittedLabelWidth)
        fitToolBar();
}

void PreviewDialog::continueLayout()
{
    if (!m_failure.isEmpty()) {
        m_layoutTimer->stop();
        return;
    }
    try {
        const qint64 sliceStart = Clock::steadyMSecs();
        bool complete = false;
        while (!complete && Clock::steadyMSecs() - sliceStart < LayoutSliceMs)
            complete = m_report->continueLayout(LayoutStep);
        if (complete)
            m_layoutTimer->stop();
    } catch (const std::exception& error) {
        m_layoutTimer->stop();
        m_view->fail(error);
        return;
    }
    m_view->layoutProgressed();
}

bool PreviewDialog::completeLayout()
{
    if (!m_report)
        return false;
    if (m_report->layoutComplete())
        return true;
    try {
        // Counting the pages of a million records takes a while: the windows repaint meanwhile,
        // and the user may give up.
        const int records = m_report->recordCount();
        WorkProgress progress(this, "Tp07_Strankovani", qs(m_texts.countingPages), qs(m_texts.cancel), 0,
                              records, 800);
        while (!m_report->continueLayout(LayoutStep)) {
            if (!progress.step(m_report->recordsLaidOut())) {
                m_view->layoutProgressed();
                return false;
            }
        }
    } catch (const std::exception& error) {
        m_layoutTimer->stop();
        m_view->fail(error);
        return false;
    }
    m_layoutTimer->stop();
    m_view->layoutProgressed();
    return true;
}

void PreviewDialog::fail(const std::exception& error)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = errorText(error, m_texts);
    // Closing from inside a paint event is not allowed; leave it to the event loop.
    QTimer::singleShot(0, this, &QDialog::reject);
}

void PreviewDialog::print()
{
    if (!m_report || !completeLayout())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report->title());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_report->orientation());
    printer.setFullPage(true);
    printer.setFromTo(1, m_report->pageCount());

    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(qs("Tp07_TiskDialog"));
    dialog.setMinMax(1, m_report->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;

    int first = 0;
    int last = m_report->pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_view->currentPage();
    }

    try {
        OutputProgress progress(this, m_texts, last - first + 1);
        const OutputResult result =
            paintReport(*m_report, printer, first, last, [&](int page) { return progress(page - first); });
        if (result == OutputResult::Failed)
            showModuleMessage(this, QMessageBox::Warning, qs(m_texts.printFailed), m_texts);
    } catch (const std::exception& error) {
        showModuleMessage(this, QMessageBox::Critical, errorText(error, m_texts), m_texts);
    }
}

void PreviewDialog::savePdf()
{
    if (!m_report)
        return;
    SaveFileDialog dialog(this);
    dialog.setWindowTitle(QString(qs(m_texts.savePdf)).remove(qs("...")));
    dialog.setDirectory(QDir::homePath());
    dialog.setNameFilter(qs(m_texts.pdfFilter));
    dialog.setObjectName(qs("Tp07_UlozitDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(qs("pdf"));
    dialog.selectFile(suggestedFileName(m_report->title()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!completeLayout())
        return;

    try {
        QString message;
        {
            OutputProgress progress(this, m_texts, m_report->pageCount());
            message = writeReportPdf(*m_report, path, m_texts, std::ref(progress));
        }
        if (!message.isEmpty())
            showModuleMessage(this, QMessageBox::Warning, message, m_texts);
    } catch (const std::exception& error) {
        showModuleMessage(this, QMessageBox::Critical, errorText(error, m_texts), m_texts);
    }
}
