#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <memory>

/// Icons and type names of the file dialogs' lists, told by file names alone.
///
/// Qt's own provider asks the MIME database about every file it lists, and for a name without a
/// known extension the database reads the file's first bytes, on the GUI thread. In a folder like
/// /proc that read can block for ever (/proc/kmsg waits for the next kernel message), and a pipe
/// or a file on a stalled network share does the same. A file list needs none of it.
class FileIconsByName : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase m_mimeTypes;
};

/// Keeps a Qt file dialog away from the user's Qt settings while it is made and destroyed, when
/// those settings remember a file where Qt expects folders.
///
/// Qt's file dialogs share their remembered folder, sidebar places and history with every Qt
/// program, and a new dialog goes to each of them before any icon provider of its own can be
/// set: a file named there (a hand-edited /proc/kmsg) would be read as the dialog is made. Such a
/// dialog then starts without them and leaves the user's settings as they were.
class SharedDialogSettingsGuard
{
public:
    SharedDialogSettingsGuard();
    ~SharedDialogSettingsGuard();
    SharedDialogSettingsGuard(const SharedDialogSettingsGuard&) = delete;
    SharedDialogSettingsGuard& operator=(const SharedDialogSettingsGuard&) = delete;

    bool guarding() const { return m_elsewhere != nullptr; }
    /// Points Qt's user settings elsewhere again (for the dialog's destruction); no effect when
    /// not guarding.
    void redirect();
    /// Gives Qt back the user's settings.
    void restore();

    /// True when every local path the user's Qt settings remember for file dialogs that exists is
    /// a folder.
    static bool remembersFoldersOnly();

private:
    std::unique_ptr<QTemporaryDir> m_elsewhere;
};

/// The save-file dialog of the export: Qt's own dialog, the same on every desktop, listing files
/// with FileIconsByName from the moment it exists.
///
/// Qt's file dialog lists the folder it remembers as soon as it is made, so the program makes it
/// when a file is to be chosen, not beforehand.
// No Q_OBJECT: the guard must be built before Qt's dialog, so it is the first base.
class SaveFileDialog : private SharedDialogSettingsGuard, public QFileDialog
{
public:
    explicit SaveFileDialog(QWidget* parent = nullptr);
    ~SaveFileDialog() override;

private:
    FileIconsByName m_icons;
};
