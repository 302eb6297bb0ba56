#include "ReportOutput.h"

#include "ModuleString.h"
#include "ModuleTexts.h"
#include "OutputHeap.h"
#include "Report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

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
        if (progress && !progress(page)) {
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

QString writeReportPdf(const Report& report, const QString& path, const ModuleTexts& texts,
                       const PageProgress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return qs(texts.pdfSaveFailed).arg(path, file.errorString());

    OutputResult result = OutputResult::Failed;
    {
        const OutputHeap heap;
        QPdfWriter writer(&file);
        writer.setTitle(report.title());
        writer.setCreator(qs("TP07"));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), report.orientation(), QMarginsF(0, 0, 0, 0)));
        result = paintReport(report, writer, 0, report.pageCount() - 1, progress);
    }
    if (result != OutputResult::Done) {
        file.cancelWriting();
        return result == OutputResult::Cancelled ? QString()
                                                 : qs(texts.pdfSaveFailed).arg(path, file.errorString());
    }
    if (!file.commit())
        return qs(texts.pdfSaveFailed).arg(path, file.errorString());
    return QString();
}
