#pragma once

#include <QString>
#include <memory>

class QFile;
class QIODevice;
class QSaveFile;
class WriteBehind;

/// The file an export writes. The contents go to a temporary file in the target's folder, which
/// replaces the target only when commit() succeeds: a failure part-way leaves no truncated file
/// and keeps the file that was there before. An existing character device (such as /dev/null)
/// is written directly, since there is no file to replace; other special files are refused.
class ExportFile
{
public:
    explicit ExportFile(QString fileName);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    /// False, with errorString() saying why, when the file cannot be created.
    bool open();
    /// The open device (only after a successful open()).
    QIODevice& device();

    /// For a writer that creates its file by name (a library): an empty temporary file in the
    /// target's folder, to be written at path() and put in the target's place by commit(). For a
    /// character device the temporary file is in the system's temporary folder and commit()
    /// copies it to the device. False, with errorString(), when it cannot be created.
    bool openPath();
    /// The file a writer writes after openPath().
    QString path() const { return m_temporaryPath; }
    /// Finishes the file. False, with errorString(), when it could not be written; the target is
    /// then left as it was.
    bool commit();
    /// Drops what was written; the target is left as it was. The destructor does the same
    /// without a commit().
    void discard();

    /// A message for the user naming the file and carrying the system's error text.
    QString errorString() const { return m_error; }
    /// Sets errorString() for a failure to write the device.
    void setWriteError(const QString& systemError);

private:
    QString m_fileName;
    std::unique_ptr<QSaveFile> m_saveFile;
    std::unique_ptr<WriteBehind> m_writeBehind; ///< while m_saveFile is written
    std::unique_ptr<QFile> m_deviceFile;
    QString m_temporaryPath; ///< openPath(): the file written, until commit() or discard()
    bool m_targetIsDevice = false;
    QString m_error;
};
