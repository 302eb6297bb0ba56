#pragma once

// The interface between the application and its print module (TP07_SLOV.so, TP07.so).
//
// The module is a shared library loaded for one call and unloaded after it. It exports four
// entry points with C linkage, resolved by name, and four more (below): two that render without a
// window, one that readies a report before its call and one that hands over the application's
// clock. Texts cross as zero-terminated UTF-8, an
// empty text as a null pointer, so that every character of a path or a value arrives (a program folder
// named in Cyrillic, an owner's name in any script); integers are 32-bit, the clock's readings 64-bit.
// The application object is the running QApplication; the data set crosses as the abstract Tp07DataSet
// below, which the
// application implements over its own data set.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

/// Sees one record of Tp07DataSet::texts(): texts[i] is the display text of the i-th field asked for,
/// valid during the call only. False stops the reading.
using Tp07RecordTexts = std::function<bool(int row, std::span<const QStringView> texts)>;

/// The application's open data set as the print module sees it.
class Tp07DataSet
{
public:
    virtual ~Tp07DataSet() = default;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    /// Position of the field of that name (letter case ignored), -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    /// The data layer's field-type code (as the table properties listing numbers them).
    virtual int fieldType(int field) const = 0;

    virtual int recordCount() const = 0;
    /// The current record from 1, -1 when empty.
    virtual int recNo() const = 0;
    /// Makes a record current (from 1); the application's views follow it.
    virtual void setRecNo(int recNo) = 0;

    /// The display text of a field in any record (row from 0), without moving the current record.
    virtual QString text(int row, int field) const = 0;

    /// The display texts of `fields` in the records from `first` up to `end` (rows from 0, in range),
    /// record after record in that order, without moving the current record: texts[i] as
    /// text(row, fields[i]) gives it. Much faster than text() for each value when many records are
    /// read, where the data set can read them in bulk; the data set's errors pass through as from
    /// text(). This version asks text() for each value.
    virtual void texts(int first, int end, std::span<const int> fields, const Tp07RecordTexts& visit) const
    {
        std::vector<QString> values(fields.size());
        std::vector<QStringView> views(fields.size());
        for (int row = first; row < end; ++row) {
            for (std::size_t k = 0; k < fields.size(); ++k) {
                values[k] = text(row, fields[k]);
                views[k] = values[k];
            }
            if (!visit(row, views))
                return;
        }
    }

    /// Every character the display texts of the field can contain, each once, in no order; empty
    /// when any character can occur. A search passes over a field whose texts cannot hold what it
    /// looks for. Added after the functions above, so a module built before it still finds them
    /// where it expects them; this version knows nothing of the field.
    virtual QString textCharacters(int field) const
    {
        (void)field;
        return {};
    }

    /// As texts(), except that a text of fewer than `shortest` characters may come as an empty text:
    /// a search for a text that long cannot find anything in it, and the data set need not read it.
    /// Added after the functions above, as textCharacters(); this version hands out every text.
    virtual void textsAtLeast(int first, int end, std::span<const int> fields, int shortest,
                              const Tp07RecordTexts& visit) const
    {
        (void)shortest;
        texts(first, end, fields, visit);
    }

    /// Whether texts() of these records would come back without waiting for the file: the data
    /// set may read the records ahead on a thread of its own, and a report written with a progress
    /// box lets the windows paint while they are read. Added after the functions above, as
    /// textCharacters(); this version is always ready.
    virtual bool textsReady(int first, int end, std::span<const int> fields) const
    {
        (void)first, (void)end, (void)fields;
        return true;
    }
};

/// The application's clock, both readings in milliseconds: utcMSecs since 1970-01-01 00:00 UTC, steadyMSecs
/// of a clock that never goes back, from any start. The module takes "today" (the print date of a
/// report, the creation date of a PDF) and the time a long piece of work has taken from it.
struct Tp07Clock
{
    std::int64_t (*utcMSecs)();
    std::int64_t (*steadyMSecs)();
};

extern "C" {
using Tp07OznaceniVerzeDLL = const char* (*)();
using Tp07SestavaStandard = void (*)(void* application, const char* templatePath, const char* title,
                                     const char* parameters, std::int32_t one, Tp07DataSet* dataSet);
using Tp07SestavaRozsirena = void (*)(void* application, const char* templatePath, const char* title,
                                      const char* parameters, std::int32_t variant, std::int32_t one,
                                      Tp07DataSet* dataSet);
using Tp07Hledat = void (*)(void* application, Tp07DataSet* dataSet);

// Two further entry points, SestavaDoPdf and StranaDoObrazku, render without any window, for tests and the
// benchmark. variant 2 groups as the extended report does; any other value lays the records out as the
// standard report. They return 0 on success, else one of the Tp07Result codes, with the message (cut to fit,
// zero-terminated, never ending inside a character) in errorText when errorText is not null.

/// Writes the whole report to pdfPath.
using Tp07SestavaDoPdf = int (*)(const char* templatePath, const char* title, const char* parameters,
                                 std::int32_t variant, Tp07DataSet* dataSet, const char* pdfPath,
                                 char* errorText, std::int32_t errorTextSize);
/// Lays the report out as far as that page (from 1) and paints it as a PNG image widthPixels wide:
/// the work the preview does before it shows a page. When the rest of the report is not laid out
/// yet, the footer shows the page's number without the total, as the preview does until it has
/// counted the pages.
using Tp07StranaDoObrazku = int (*)(const char* templatePath, const char* title, const char* parameters,
                                    std::int32_t variant, Tp07DataSet* dataSet, std::int32_t page,
                                    std::int32_t widthPixels, const char* pngPath, char* errorText,
                                    std::int32_t errorTextSize);

/// Readies the module for a report of that template and those parameters (as SestavaStandard and
/// SestavaRozsirena take them), on the application's thread, while the application still opens the
/// report's data set aside: the call of the report that follows, with the module still loaded, then
/// shows its first page sooner. It reports nothing; the call reports what fails. A module without
/// this entry point is not readied.
using Tp07PripravSestavu = void (*)(const char* templatePath, const char* parameters);

/// As PripravSestavu, and opens the report's preview at once, without pages, for the call of the
/// same report (template, title and parameters) that follows while the module is still loaded:
/// that call shows the pages in it. Where that call does not come, or comes for another report,
/// the window closes when the module is unloaded, or at that call. A template that cannot be read
/// opens none. A module without this entry point opens the preview when the report is called.
using Tp07PripravNahled = void (*)(const char* templatePath, const char* title, const char* parameters);

/// Makes the module read the time from clock (copied; its functions must stay callable while the
/// module is loaded) until it is unloaded or called again; a null clock, or one without both
/// functions, brings back the system's clocks. A module without this entry point uses the system's.
using Tp07NastavHodiny = void (*)(const Tp07Clock* clock);
}

/// Results of the entry points that render without a window.
namespace Tp07Result {
inline constexpr int Ok = 0;
inline constexpr int InvalidArgument = 1; ///< no application, no data set, no such page
inline constexpr int TemplateError = 2;   ///< the template cannot be read or does not fit the data
inline constexpr int DataError = 3;       ///< the data set threw while it was read
inline constexpr int WriteError = 4;      ///< the output file cannot be written
} // namespace Tp07Result
