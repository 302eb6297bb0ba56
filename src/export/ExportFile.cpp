#include "ExportFile.h"

#include "ChybaSystemu.h"
#include "RunAside.h"
#include "WriteBehind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    m_writeBehind = std::make_unique<WriteBehind>(m_saveFile->handle());
    return true;
}

bool ExportFile::openPath()
{
    const QString shownName = QDir::toNativeSeparators(m_fileName);
    const auto fail = [&](const QString& reason) {
        m_error = QStringLiteral("Súbor „%1“ sa nepodarilo vytvoriť: %2").arg(shownName, reason);
        return false;
    };

    const QFileInfo target(m_fileName);
    QString folder = target.absolutePath();
    mode_t mode = 0;
    switch (targetKind(m_fileName)) {
    case TargetKind::Directory:
        return fail(TextChybySystemu(EISDIR));
    case TargetKind::OtherSpecial:
        return fail(QStringLiteral("nie je to obyčajný súbor"));
    case TargetKind::CharacterDevice: {
        QFile device(m_fileName);
        if (!device.open(QIODevice::WriteOnly))
            return fail(device.errorString());
        m_targetIsDevice = true;
        folder = QDir::tempPath();
        break;
    }
    case TargetKind::RegularFile: {
        if (::access(QFile::encodeName(m_fileName).constData(), W_OK) != 0)
            return fail(TextChybySystemu(errno));
        struct stat info;
        if (::stat(QFile::encodeName(m_fileName).constData(), &info) == 0)
            mode = info.st_mode & 07777;
        break;
    }
    case TargetKind::Absent: {
        // A new file gets what the user's umask allows, as any other file the program creates.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
        break;
    }
    }

    // A short name of its own: the target's name may be as long as a name can be.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.kontrolnik-export-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(TextChybySystemu(errno));
    if (mode != 0)
        ::fchmod(fd, mode);
    ::close(fd);
    m_temporaryPath = QFile::decodeName(name);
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
    if (!m_temporaryPath.isEmpty()) {
        const QByteArray from = QFile::encodeName(m_temporaryPath);
        bool ok = true;
        if (m_targetIsDevice) {
            QFile source(m_temporaryPath);
            QFile device(m_fileName);
            ok =
                source.open(QIODevice::ReadOnly) && device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            while (ok && !source.atEnd()) {
                const QByteArray block = source.read(1 << 20);
                ok = !block.isEmpty() && device.write(block) == block.size();
            }
            if (!ok)
                setWriteError(device.error() != QFileDevice::NoError ? device.errorString()
                                                                     : source.errorString());
        } else {
            // On the disk before it takes the target's name, so that a crash leaves the old file
            // or the whole new one.
            const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0 ||
                ::rename(from.constData(), QFile::encodeName(m_fileName).constData()) != 0) {
                ok = false;
                setWriteError(TextChybySystemu(errno));
            }
            if (fd >= 0)
                ::close(fd);
        }
        if (!ok || m_targetIsDevice)
            ::unlink(from.constData());
        m_temporaryPath.clear();
        return ok;
    }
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
    m_writeBehind.reset();
    bool ok = false;
    runAside([&] { ok = m_saveFile->commit(); });
    if (!ok)
        setWriteError(m_saveFile->errorString());
    m_saveFile.reset();
    return ok;
}

void ExportFile::discard()
{
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
    m_writeBehind.reset();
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
