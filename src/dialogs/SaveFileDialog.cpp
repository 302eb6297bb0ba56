#include "SaveFileDialog.h"

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

QIcon FileIconsByName::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType type = m_mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    const QIcon themed = QIcon::fromTheme(type.iconName());
    return themed.isNull() ? icon(File) : themed;
}

QString FileIconsByName::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = m_mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

namespace {

/// Where QSettings keeps the user's settings unless told otherwise.
QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

SharedDialogSettingsGuard::SharedDialogSettingsGuard()
{
    if (remembersFoldersOnly())
        return;
    m_elsewhere = std::make_unique<QTemporaryDir>();
    if (!m_elsewhere->isValid()) {
        m_elsewhere.reset();
        return;
    }
    redirect();
}

SharedDialogSettingsGuard::~SharedDialogSettingsGuard()
{
    restore();
}

void SharedDialogSettingsGuard::redirect()
{
    if (m_elsewhere)
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_elsewhere->path());
}

void SharedDialogSettingsGuard::restore()
{
    if (m_elsewhere)
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettingsFolder());
}

bool SharedDialogSettingsGuard::remembersFoldersOnly()
{
    // The keys Qt's file dialog reads as it is made (Qt 6's "FileDialog" group).
    const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    QStringList remembered{settings.value(QStringLiteral("FileDialog/lastVisited")).toString()};
    remembered += settings.value(QStringLiteral("FileDialog/shortcuts")).toStringList();
    remembered += settings.value(QStringLiteral("FileDialog/history")).toStringList();
    for (const QString& entry : std::as_const(remembered)) {
        const QUrl url(entry);
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.exists() && !info.isDir())
            return false;
    }
    return true;
}

SaveFileDialog::SaveFileDialog(QWidget* parent) : QFileDialog(parent)
{
    // Qt's own dialog is made here where a desktop offers its native one (the provider below only
    // serves Qt's). Its folders are being listed on another thread; the entries' icons and types
    // are asked for when the listing arrives on this one, by then from this provider.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&m_icons);
    restore();
}

SaveFileDialog::~SaveFileDialog()
{
    // Qt's dialog writes what it remembers as it is destroyed, after this.
    redirect();
}
