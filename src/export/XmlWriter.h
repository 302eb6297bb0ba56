#pragma once

#include "XmlElement.h"

#include <QString>
#include <functional>

class DataSet;
class QIODevice;

/// Writes every record of an open data set as an indented UTF-8 XML document: the root element,
/// under it one "zaznam" element per record and in that one element per field, named by the
/// field, holding its value text. Every line ends in CR LF, two spaces indent each level, an
/// empty or white-space value is an empty-element tag, and line breaks inside a value start
/// the next line of the file at the left margin. Records are written as they are read, so the
/// memory used does not grow with the data set.
class XmlWriter
{
public:
    XmlWriter(DataSet& dataSet, XmlElement root);

    /// Called between two batches of records (see DataSetWalk::readAll), while nothing reads the
    /// data set.
    void setBetweenBatches(std::function<void()> betweenBatches)
    {
        m_betweenBatches = std::move(betweenBatches);
    }

    /// Checks that the root, its attributes and the fields can be written: their names must be
    /// XML names. False with errorString() otherwise. Call before the file is created.
    bool check();
    /// Writes the document to device. False when a name is not an XML name or the device fails
    /// (errorString() says which); an error reading the data set is thrown. The data set ends on
    /// the record that was current before, with its views notified once.
    bool write(QIODevice& device);
    QString errorString() const { return m_error; }

private:
    DataSet& m_dataSet;
    XmlElement m_root;
    std::function<void()> m_betweenBatches;
    QString m_error;
};
