#pragma once

#include <QByteArray>
#include <QIODevice>

class QDateTime;

/// Passes the PDF that Qt's PDF engine writes on to a file, and afterwards makes it the same file
/// every time the same report is written: Qt stamps the wall clock's time into the document
/// information and gives the file no identifier. The creation date is overwritten in place with
/// the time given (the program's clock) and an identifier made from the file's contents goes into
/// the trailer. The target must be seekable; nothing is read back from it.
class QtPdfStamp : public QIODevice
{
public:
    explicit QtPdfStamp(QIODevice& target);

    /// Once the PDF is complete; false when the target could not be written.
    bool finish(const QDateTime& created);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice& m_target;
    QByteArray m_head; ///< the first bytes, where Qt writes the document information
    QByteArray m_tail; ///< the last bytes, with the trailer
    qint64 m_written = 0;
};
