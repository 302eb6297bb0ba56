#include "ReportOutput.h"

#include "Clock.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "OutputHeap.h"
#include "PdfReportWriter.h"
#include "QtPdfStamp.h"
#include "Report.h"
#include "RunAside.h"
#include "WriteBehind.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

/// Waits, showing the progress, until the page's records can be read at once (the data set may
/// be reading them ahead on a thread of its own); false when the user stops the work meanwhile.
bool waitForPage(const Report& report, int page, const PageProgress& progress)
{
    if (!progress)
        return true; // nothing to show: the reading waits for them itself
    while (!report.pageReady(page)) {
        if (!progress(page))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

OutputResult paintReport(const Report& report, QPagedPaintDevice& device, int first, int last,
                         const PageProgress& progress)
{
    const OutputHeap heap;
    QPainter painter;
    if (!painter.begin(&device))
        return OutputResult::Failed;
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale =
        std::min(device.width() / report.pageSize().width(), device.height() / report.pageSize().height());
    for (int page = first; page <= last; ++page) {
        if ((progress && !progress(page)) || !waitForPage(report, page, progress)) {
            painter.end();
            return OutputResult::Cancelled;
        }
        if (page > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        report.paintPage(painter, page);
        painter.restore();
    }
    return painter.end() ? OutputResult::Done : OutputResult::Failed;
}

namespace {

/// The report written by our own PDF writer.
OutputResult writeDirect(const Report& report, QIODevice& device, const PageProgress& progress)
{
    const int pages = report.pageCount();
    const QSizeF paper = QPageLayout(QPageSize(QPageSize::A4), report.orientation(), QMarginsF(0, 0, 0, 0))
                             .fullRect(QPageLayout::Point)
                             .size();
    PdfReportWriter writer(device, report.pageSize(), paper);
    for (int page = 0; page < pages; ++page) {
        if ((progress && !progress(page)) || !waitForPage(report, page, progress))
            return OutputResult::Cancelled;
        writer.beginPage();
        report.paintPage(writer, page);
        writer.endPage();
    }
    return writer.finish(report.title(), qs("TP07"), Clock::currentDateTimeUtc()) ? OutputResult::Done
                                                                                  : OutputResult::Failed;
}

/// The report written through Qt's PDF engine, for fonts our writer cannot embed.
OutputResult writeThroughQt(const Report& report, QIODevice& device, const PageProgress& progress)
{
    QtPdfStamp stamped(device);
    if (!stamped.open(QIODevice::WriteOnly))
        return OutputResult::Failed;
    OutputResult result = OutputResult::Failed;
    {
        QPdfWriter writer(&stamped);
        writer.setTitle(report.title());
        writer.setCreator(qs("TP07"));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), report.orientation(), QMarginsF(0, 0, 0, 0)));
        result = paintReport(report, writer, 0, report.pageCount() - 1, progress);
    }
    if (result == OutputResult::Done && !stamped.finish(Clock::currentDateTimeUtc()))
        return OutputResult::Failed;
    return result;
}

} // namespace

QString writeReportPdf(const Report& report, const QString& path, const ModuleTexts& texts,
                       const PageProgress& progress)
{
    const OutputHeap heap;
    for (const bool direct : {true, false}) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return qs(texts.pdfSaveFailed).arg(path, file.errorString());
        OutputResult result = OutputResult::Failed;
        try {
            // The disk writes the pages while the next ones are painted; the commit waits for the tail.
            const WriteBehind behind(file.handle());
            result = direct ? writeDirect(report, file, progress) : writeThroughQt(report, file, progress);
        } catch (const PdfReportWriter::UnsupportedFont&) {
            continue; // the unfinished file is discarded with its QSaveFile
        }
        if (result != OutputResult::Done) {
            file.cancelWriting();
            return result == OutputResult::Cancelled ? QString()
                                                     : qs(texts.pdfSaveFailed).arg(path, file.errorString());
        }
        // The commit waits until the file is on the disk: the windows paint meanwhile.
        bool committed = false;
        runAside([&] { committed = file.commit(); });
        if (!committed)
            return qs(texts.pdfSaveFailed).arg(path, file.errorString());
        return QString();
    }
    return QString();
}
