#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class DataSet;
class QIODevice;

/// Writes the due dates of a data set's records as an iCalendar file (RFC 5545) that calendar
/// programs import: for every day on which inspections fall due (the column TerminPristiRev),
/// one all-day event titled with their number, whose description lists the appliances with
/// their name, inventory number, building and room, in the data set's order. Records without a
/// due date are left out. UTF-8, lines ended by CR LF and folded at 75 bytes, text values
/// escaped.
///
/// An event's UID is made of its day and a scope (for example, one for each database), so that
/// importing a later export again updates the events instead of doubling them. DTSTAMP is the
/// given moment of the export.
///
/// Memory: one 8-byte entry per record with a due date, to put the records in order of days;
/// every text is written as soon as it is made.
class IcsWriter
{
public:
    IcsWriter(DataSet& dataSet, QDateTime stamp, QString uidScope);

    /// Called after each record is read and after each event is written.
    void setAfterRecord(std::function<void()> afterRecord) { m_afterRecord = std::move(afterRecord); }

    /// Writes the calendar to device. False when the device fails (errorString() gives its error
    /// text); an error reading the data set is thrown, and so is ExportError when the data set
    /// has no column of due dates. Either way the data set ends on the record that was current
    /// before, with its views notified once.
    bool write(QIODevice& device);
    QString errorString() const { return m_error; }

    /// How the summary of a day counts its appliances: "Revízia: 1 spotrebič", "… 3 spotrebiče",
    /// "… 5 spotrebičov".
    static QString summary(qsizetype count);

private:
    DataSet& m_dataSet;
    QDateTime m_stamp;
    QString m_uidScope;
    std::function<void()> m_afterRecord;
    QString m_error;
};
