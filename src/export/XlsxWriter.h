#pragma once

#include <QString>
#include <functional>

class DataSet;

/// Writes a data set as a spreadsheet (Office Open XML, .xlsx) through libxlsxwriter: one sheet
/// with a bold header row of the field names, frozen and with an autofilter, then one row per
/// record in the data set's order. Numbers are numbers (Single rounded to its 7 digits, currency
/// with two to four decimals), dates are dates (with the time of day when it is not midnight),
/// Yes/No is a logical value, texts are texts; NULL leaves the cell empty. Each column is as wide
/// as its longest value (within limits).
///
/// The sheet is written in libxlsxwriter's constant-memory mode: each row goes to a temporary
/// file as soon as it is complete, so memory stays flat whatever the number of records.
class XlsxWriter
{
public:
    /// The rows a sheet holds; one is the header.
    static constexpr int MaxRows = 1048576;
    /// The characters a cell holds; a longer text is cut there.
    static constexpr int MaxCellText = 32767;

    explicit XlsxWriter(DataSet& dataSet);

    /// Called after each record is written.
    void setAfterRecord(std::function<void()> afterRecord) { m_afterRecord = std::move(afterRecord); }

    /// Writes the workbook to the file fileName (created or replaced), keeping its temporary data
    /// in tempFolder. False, with errorString(), when the file cannot be written or the data set
    /// has more records than a sheet holds; an error reading the data set is thrown. Either way
    /// the data set ends on the record that was current before, with its views notified once.
    bool write(const QString& fileName, const QString& tempFolder);
    QString errorString() const { return m_error; }

private:
    DataSet& m_dataSet;
    std::function<void()> m_afterRecord;
    QString m_error;
};
