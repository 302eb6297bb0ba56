/*
 * Opens fixture tables, reads and writes whole files, closes modal windows from a timer and mounts
 * small tmpfs file systems. A test queues its handlers first and then starts the code that opens a
 * window; the timer also fires in that window's own event loop, where poll() gives the window to
 * the handler at the front of the queue. What was shown collects in public lists that the test
 * compares afterwards.
 */
#include "ExportTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

QString exportCasesPath()
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/export_cases.mdb");
}

OpenTable::OpenTable(const QString& table, const QString& databasePath)
{
    // The database is opened before the data set uses it. The table name goes into the SQL text
    // unquoted, so it must be a plain identifier.
    m_database.open(databasePath);
    m_dataSet.setConnection(&m_database);
    m_dataSet.setCommandText(QStringLiteral("SELECT * FROM ") + table);
    m_dataSet.open();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker names the path, so a comparison with expected bytes fails visibly instead of
    // taking a missing file for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable: ") + path.toUtf8() + '>';
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

ModalDriver::ModalDriver()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::onFileDialog(std::function<void(QFileDialog&)> handler)
{
    // Returning false leaves the handler in the queue, and poll() then treats the window as
    // unexpected.
    m_handlers.push_back({[handler](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        handler(*dialog);
        return true;
    }});
}

void ModalDriver::onMessageBox(std::function<void(QMessageBox&)> handler)
{
    m_handlers.push_back({[this, handler](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            return false;
        // The text and title are copied before the handler runs, because the handler closes the
        // box.
        messages.append(box->text());
        titles.append(box->windowTitle());
        handler(*box);
        return true;
    }});
}

void ModalDriver::answerMessageBox(QMessageBox::StandardButton button)
{
    onMessageBox([button](QMessageBox& box) {
        // A box without the wanted button is rejected, since it has to close either way.
        if (QAbstractButton* pressed = box.button(button))
            pressed->click();
        else
            box.reject();
    });
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Every handler closes its window before it returns, so a visible one has not been seen.
    if (!modal || !modal->isVisible())
        return;
    // The handler is removed after it returns, so pending() still counts it while it runs. Only
    // the front one is tried: a window of another kind does not skip ahead to a later handler.
    if (!m_handlers.empty() && m_handlers.front().handle(modal)) {
        m_handlers.pop_front();
        return;
    }
    unexpected.append(QString::fromLatin1(modal->metaObject()->className()));
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages.append(box->text());
        titles.append(box->windowTitle());
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

TinyTmpfs::TinyTmpfs(const QString& folder, int kilobytes) : m_folder(QFile::encodeName(folder))
{
    // For 64 kilobytes this gives "size=64k,mode=0777".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = QString::fromLocal8Bit(std::strerror(errno));
}

TinyTmpfs::~TinyTmpfs()
{
    // MNT_DETACH takes the mount out of the folder tree even while a file in it is still open.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

bool TinyTmpfs::makeReadOnly()
{
    // A remount sets the flags anew, so nosuid and nodev are repeated beside the read-only flag.
    return m_mounted && ::mount("tmpfs", m_folder.constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}
