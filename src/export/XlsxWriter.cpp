/*
 * Copies a data set into a one-sheet workbook record by record, measuring the column widths on the
 * way. write() reads the field definitions, writes the header as row 0, then sends each value
 * through a switch on its type to a libxlsxwriter call. The results of the cell writes pass
 * through check, which keeps the first failure with its errno; that failure ends the loop, and
 * libraryError() turns it into the message. Rows must be written in ascending order, because
 * constant-memory mode lets go of a row once a later one begins.
 */
#include "XlsxWriter.h"

#include "DataSet.h"
#include "DataSetWalk.h"
#include "ValueFormatter.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Column widths in characters of the default font.
constexpr int NarrowestColumn = 8;
constexpr int WidestColumn = 60;

// Closes the workbook when write() is left early, for example by an exception while a value is
// read. On the normal path write() releases the pointer first and closes the workbook itself,
// because a deleter cannot report the result.
struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

/// The library's failure as the user reads it; the system's reason where the system gave one.
QString libraryError(lxw_error error, int systemError)
{
    const QString system = systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : QString();
    // For file and zip errors the system's reason (a full disk, say) tells more than the library's
    // general text, which remains the fallback when errno was 0.
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (!system.isEmpty())
            return system;
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("nie je dosť pamäte");
    default:
        break;
    }
    return QString::fromUtf8(lxw_strerror(error));
}

/// A cell's text within the limit of a cell, not cut inside a surrogate pair. A line break is
/// one LF, as a spreadsheet keeps it inside a cell; other control characters, which XML cannot
/// hold and which would be stored as escapes that not every reader undoes, are left out.
QByteArray cellText(QStringView text)
{
    // Declared outside the if because text becomes a view of it and is still read at the end.
    QString clean;
    const auto control = [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; };
    if (std::any_of(text.begin(), text.end(), control)) {
        clean.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // A CR gives one LF, and the LF of a CR LF pair is skipped; c is still the CR, so the
            // test below drops it. "a\r\nb" and "a\rb" both become "a\nb".
            if (c == u'\r')
                clean += u'\n';
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (!control(c))
                clean += c;
        }
        text = clean;
    }
    if (text.size() > XlsxWriter::MaxCellText) {
        // Counted in UTF-16 units after the clean-up. If unit 32766, the last that fits, is a high
        // surrogate, the cut moves to 32766 units and the whole pair is dropped.
        qsizetype cut = XlsxWriter::MaxCellText;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut);
    }
    return text.toUtf8();
}

/// The length of a text's longest line, for the column width.
int shownWidth(QStringView text)
{
    // Counted in UTF-16 units: "ab\ncdef" gives 4, an empty text 0.
    int widest = 0;
    for (const QStringView line : text.tokenize(u'\n'))
        widest = std::max(widest, int(line.size()));
    return widest;
}

} // namespace

XlsxWriter::XlsxWriter(DataSet& dataSet) : m_dataSet(dataSet) {}

bool XlsxWriter::write(const QString& fileName, const QString& tempFolder)
{
    m_error.clear();
    const int rows = m_dataSet.recordCount();
    // The header takes one row, so 1048575 records fit. Checking before the workbook is created
    // leaves an existing file of that name untouched.
    if (rows > MaxRows - 1) {
        m_error = QStringLiteral("hárok tabuľkového súboru pojme najviac %1 záznamov, údaje ich majú %2")
                      .arg(QLocale().toString(MaxRows - 1), QLocale().toString(rows));
        return false;
    }
    const int fieldCount = m_dataSet.fieldCount();
    std::vector<FieldDef> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(m_dataSet.fieldDef(f));

    const QByteArray path = QFile::encodeName(fileName);
    QByteArray tempPath = QFile::encodeName(tempFolder);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // tmpdir is a plain char*, hence the non-const tempPath; null lets the library choose its own
    // temporary folder.
    options.tmpdir = tempPath.isEmpty() ? nullptr : tempPath.data();
    // A million rows of many columns make a sheet larger than 4 GB before compression.
    options.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(path.constData(), &options));
    if (!workbook) {
        m_error = QStringLiteral("zošit sa nepodarilo založiť");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Údaje");

    lxw_format* header = workbook_add_format(workbook.get());
    format_set_bold(header);
    lxw_format* date = workbook_add_format(workbook.get());
    format_set_num_format(date, "d.m.yyyy");
    lxw_format* dateTime = workbook_add_format(workbook.get());
    format_set_num_format(dateTime, "d.m.yyyy h:mm:ss");
    lxw_format* currency = workbook_add_format(workbook.get());
    // The symbol stands in quotes inside the number format, so its own quotes are removed lest
    // they end the literal early. The pattern shows 12.5 as 12.50 and keeps up to four decimals.
    const QByteArray currencyFormat =
        "#,##0.00## \"" + QLocale().currencySymbol().toUtf8().replace('"', "") + '"';
    format_set_num_format(currency, currencyFormat.constData());

    lxw_error failure = LXW_NO_ERROR;
    int systemError = 0;
    // errno is copied at the first failure because later calls may overwrite it.
    const auto check = [&failure, &systemError](lxw_error error) {
        if (error != LXW_NO_ERROR && failure == LXW_NO_ERROR) {
            failure = error;
            systemError = errno;
        }
    };

    std::vector<int> widths(std::size_t(fieldCount), NarrowestColumn);
    for (int f = 0; f < fieldCount; ++f) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(f), cellText(fields[f].name).constData(), header));
        widths[f] = std::max(widths[f], shownWidth(fields[f].name) + 3);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 is the header, so the last record is in row number rows. Without fields, fieldCount -
    // 1 would be -1 and wrap to a huge column number.
    if (fieldCount > 0)
        check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows), lxw_col_t(fieldCount - 1)));

    DataSetWalk walk(m_dataSet);
    const ValueFormatter formatter;
    QString scratch;
    for (int row = 0; row < rows && failure == LXW_NO_ERROR; ++row) {
        const lxw_row_t r = lxw_row_t(row + 1);
        // An errno left over from an earlier row or from the callback must not be reported as the
        // reason for a failure in this one.
        errno = 0;
        for (int f = 0; f < fieldCount; ++f) {
            const Value value = m_dataSet.valueAt(row, f);
            const FieldDef& def = fields[f];
            const lxw_col_t c = lxw_col_t(f);
            // Stays 0 for a NULL, which therefore never widens its column.
            int width = 0;
            const auto writeText = [&](const QString& text) {
                check(worksheet_write_string(sheet, r, c, cellText(text).constData(), nullptr));
                width = shownWidth(text);
            };
            const auto writeNumber = [&](double number, lxw_format* format = nullptr) {
                // A sheet has no number for infinity or NaN, so these go in as the formatter's
                // text.
                if (!std::isfinite(number)) {
                    scratch.truncate(0);
                    formatter.appendText(scratch, value, def);
                    return writeText(scratch);
                }
                check(worksheet_write_number(sheet, r, c, number, format));
                width = int(QString::number(number, 'g', 15).size());
            };
            // The cases are positions in the Value variant: 1 bool, 2 qint64, 3 double, 4
            // Currency, 5 OleDate, 6 QString. Reordering its alternatives means renumbering here,
            // otherwise std::get throws.
            switch (value.index()) {
            case 0:
                break;
            case 1:
                check(worksheet_write_boolean(sheet, r, c, std::get<bool>(value) ? 1 : 0, nullptr));
                width = 8;
                break;
            case 2:
                writeNumber(double(std::get<qint64>(value)));
                break;
            case 3: {
                // For example, a Single 0.1 arrives as 0.10000000149011612; printed with the
                // Single's precision and parsed again it is 0.1.
                double number = std::get<double>(value);
                // A Single holds 7 digits: its double's further digits are noise, not data.
                if (def.jetType == JetType::Single && std::isfinite(number))
                    number = QString::number(number, 'g', ValueFormatter::SinglePrecision).toDouble();
                writeNumber(number);
                break;
            }
            case 4:
                // scaled counts ten-thousandths: 125000 is 12.5. The extra width makes room for
                // what the format adds to the bare digits.
                writeNumber(double(std::get<Currency>(value).scaled) / 10000.0, currency);
                width += 3;
                break;
            case 5: {
                const auto parts = ValueFormatter::splitDate(std::get<OleDate>(value));
                if (!parts || parts->year < 1900 || parts->year > 9999) {
                    // Beyond the dates a spreadsheet knows: shown as the program shows it.
                    writeText(formatter.displayText(value, def));
                    break;
                }
                // 45296500 ms, for example, splits into 12 h, 34 min and 56.5 s; the milliseconds
                // survive as the fraction of the seconds.
                lxw_datetime when{parts->year,
                                  parts->month,
                                  parts->day,
                                  parts->msecsOfDay / 3600000,
                                  parts->msecsOfDay / 60000 % 60,
                                  double(parts->msecsOfDay % 60000) / 1000.0};
                const bool midnight = parts->msecsOfDay == 0;
                check(worksheet_write_datetime(sheet, r, c, &when, midnight ? date : dateTime));
                // The longest forms: "31.12.2024" has 10 characters, "31.12.2024 23:59:59" has 19.
                width = midnight ? 10 : 19;
                break;
            }
            case 6: {
                const QString& text = std::get<QString>(value);
                if (def.jetType == JetType::Numeric) {
                    // Decimals are kept exactly as text; those a double holds exactly enough are
                    // numbers.
                    bool ok = false;
                    const double number = text.toDouble(&ok);
                    // A double gives back any decimal of up to 15 significant digits. Leading and
                    // trailing zeros count here too ("0.50" has 3), so the test errs towards text.
                    qsizetype digits = 0;
                    for (const QChar ch : text)
                        digits += ch.isDigit() ? 1 : 0;
                    if (ok && digits <= 15) {
                        writeNumber(number);
                        break;
                    }
                    writeText(formatter.displayText(value, def));
                    break;
                }
                writeText(text);
                break;
            }
            default:
                writeText(formatter.text(value, def));
                break;
            }
            // One character of margin beyond the longest value.
            widths[f] = std::max(widths[f], width + 1);
        }
        if (m_afterRecord)
            m_afterRecord();
    }
    // The widths are final only after the last row. They can still be set now because the library
    // keeps column settings apart from the streamed rows until it closes the workbook.
    for (int f = 0; f < fieldCount && failure == LXW_NO_ERROR; ++f)
        check(worksheet_set_column(sheet, lxw_col_t(f), lxw_col_t(f), std::min(widths[f], WidestColumn),
                                   nullptr));

    errno = 0;
    // Closing assembles the file, so a full disk may show only here. release() comes first so that
    // the deleter does not close the workbook a second time; after an earlier failure this still
    // frees it, and check keeps the earlier error.
    check(workbook_close(workbook.release()));
    if (failure != LXW_NO_ERROR) {
        m_error = libraryError(failure, systemError);
        return false;
    }
    walk.restore();
    return true;
}
