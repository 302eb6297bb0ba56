#pragma once

#include <QString>
#include <functional>

class DataSet;
class QIODevice;

/// Writes every record of an open data set as one line of value texts joined by a separator,
/// optionally after a line of field names: Windows-1250 bytes ("?" for what the code page
/// lacks), every line ending in CR LF. Nothing is quoted: in a value the separator becomes "_"
/// and line breaks are dropped, so that each record stays one line. Field names are written as
/// they are.
class DelimitedWriter
{
public:
    DelimitedWriter(DataSet& dataSet, bool header, bool trailingSeparator, char separator);

    /// Called between two batches of records (see DataSetWalk::readAll), while nothing reads the
    /// data set.
    void setBetweenBatches(std::function<void()> betweenBatches)
    {
        m_betweenBatches = std::move(betweenBatches);
    }

    /// Writes the whole data set to device. False when the device fails (errorString() gives its
    /// error text); an error reading the data set is thrown. Either way the data set ends on the
    /// record that was current before, with its views notified once.
    bool write(QIODevice& device);
    QString errorString() const { return m_error; }

private:
    DataSet& m_dataSet;
    bool m_header;
    bool m_trailingSeparator;
    char m_separator;
    std::function<void()> m_betweenBatches;
    QString m_error;
};
