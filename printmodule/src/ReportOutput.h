#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class Report;
struct ModuleTexts;

/// Called before each page is painted with the page (from 0); false stops the output.
using PageProgress = std::function<bool(int page)>;

enum class OutputResult { Done, Cancelled, Failed };

/// Paints pages first to last (from 0) of the report on a printer or PDF writer, each page
/// scaled to the device's paint area. The data set may throw.
OutputResult paintReport(const Report& report, QPagedPaintDevice& device, int first, int last,
                         const PageProgress& progress = {});

/// Writes the whole report as a PDF file, replacing the file only when it is complete. Returns
/// the message for the user when it failed, else the empty text (also when progress stopped it,
/// in which case nothing is written). The data set may throw.
QString writeReportPdf(const Report& report, const QString& path, const ModuleTexts& texts,
                       const PageProgress& progress = {});
