#include "ExportFile.h"

#include "ChybaSystemu.h"
#include "RunAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TargetKind { Absent, RegularFile, Directory, CharacterDevice, OtherSpecial };

TargetKind targetKind(const QString& fileName)
{
    struct stat info;
    // Follows symbolic links: what matters is what would be written.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return TargetKind::Absent;
    if (S_ISREG(info.st_mode))
        return TargetKind::RegularFile;
    if (S_ISDIR(info.st_mode))
        return TargetKind::Directory;
    if (S_ISCHR(info.st_mode))
        return TargetKind::CharacterDevice;
    return TargetKind::OtherSpecial;
}

} // namespace

ExportFile::ExportFile(QString fileName) : m_fileName(std::move(fileName)) {}

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::open()
{
    const QString shownName = QDir::toNativeSeparators(m_fileName);
    const auto fail = [&](const QString& reason) {
        m_error = QStringLiteral("Súbor „%1“ sa nepodarilo vytvoriť: %2")
                      .arg(shownName, SlovenskyTextChyby(reason));
        return false;
    };

    switch (targetKind(m_fileName)) {
    case TargetKind::Directory:
        return fail(TextChybySystemu(EISDIR));
    case TargetKind::OtherSpecial:
        // A pipe would block until someone reads it, and replacing a socket or a block device
        // with a file is never what was meant.
        return fail(QStringLiteral("nie je to obyčajný súbor"));
    case TargetKind::CharacterDevice:
        m_deviceFile = std::make_unique<QFile>(m_fileName);
        if (!m_deviceFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QString reason = m_deviceFile->errorString();
            m_deviceFile.reset();
            return fail(reason);
        }
        return true;
    case TargetKind::RegularFile:
        // Said with the system's words (a read-only file system, no permission) rather than
        // QSaveFile's own.
        if (::access(QFile::encodeName(m_fileName).constData(), W_OK) != 0)
            return fail(TextChybySystemu(errno));
        break;
    case TargetKind::Absent:
        break;
    }

    m_saveFile = std::make_unique<QSaveFile>(m_fileName);
    // Without the fallback an unwritable folder is an error instead of a truncated old file.
    m_saveFile->setDirectWriteFallback(false);
    if (!m_saveFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = m_saveFile->errorString();
        m_saveFile.reset();
        return fail(reason);
    }
    return true;
}

QIODevice& ExportFile::device()
{
    Q_ASSERT(m_saveFile || m_deviceFile);
    if (m_saveFile)
        return *m_saveFile;
    return *m_deviceFile;
}

bool ExportFile::commit()
{
    if (m_deviceFile) {
        m_deviceFile->close();
        const bool ok = m_deviceFile->error() == QFileDevice::NoError;
        if (!ok)
            setWriteError(m_deviceFile->errorString());
        m_deviceFile.reset();
        return ok;
    }
    if (!m_saveFile)
        return false;
    // The commit waits until the file is on the disk: for an export of a million records that
    // is seconds, the windows painting meanwhile.
    bool ok = false;
    runAside([&] { ok = m_saveFile->commit(); });
    if (!ok)
        setWriteError(m_saveFile->errorString());
    m_saveFile.reset();
    return ok;
}

void ExportFile::discard()
{
    if (m_saveFile) {
        m_saveFile->cancelWriting();
        m_saveFile.reset(); // removes the temporary file
    }
    if (m_deviceFile) {
        m_deviceFile->close();
        m_deviceFile.reset();
    }
}

void ExportFile::setWriteError(const QString& systemError)
{
    m_error = QStringLiteral("Do súboru „%1“ sa nepodarilo zapísať: %2")
                  .arg(QDir::toNativeSeparators(m_fileName), SlovenskyTextChyby(systemError));
}
