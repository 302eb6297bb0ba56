// The database file: named on the command line or by the file manager, dropped on the window, or
// found where the program looks by default; the window's caption; a second start with the same
// file.

#include "THlavni.h"

#include "Chranene.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

const QString Titulek = QStringLiteral("Omnira - Kontrolník elektrických spotrebičov");

/// The one local file that a drag carries, or an empty text.
QString pretahovanySubor(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString cesta = data->urls().first().toLocalFile();
    return QFileInfo(cesta).isFile() ? cesta : QString();
}

} // namespace

void THlavni::NastavZadanouDatabazi(const QString& path)
{
    m_zadanaDatabaze = path;
}

HledaniDatabaze::Vysledek THlavni::NajdiDatabazi() const
{
    if (!m_zadanaDatabaze.isEmpty())
        return HledaniDatabaze::Zadana(m_zadanaDatabaze);
    // Installed for all users, the program folder is not the user's: the user's export is then
    // looked for in ~/Kontrolnik.
    const bool zapisovatelna = QFileInfo(CestaAplikace).isWritable();
    return HledaniDatabaze::Vychozi(CestaAplikace, zapisovatelna,
                                    zapisovatelna ? QString() : HledaniDatabaze::UzivatelskaSlozka());
}

void THlavni::nastavTitulek()
{
    // The specified caption for the program folder's database; any other file is named, as
    // several windows may be open.
    const bool vlastni = QFileInfo(m_cestaDatabaze).absolutePath() + QLatin1Char('/') == CestaAplikace;
    setWindowTitle(m_cestaDatabaze.isEmpty() || vlastni
                       ? Titulek
                       : Titulek + QStringLiteral(" - ") + QDir::toNativeSeparators(m_cestaDatabaze));
}

void THlavni::dragEnterEvent(QDragEnterEvent* event)
{
    if (!pretahovanySubor(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void THlavni::dropEvent(QDropEvent* event)
{
    const QString cesta = pretahovanySubor(event->mimeData());
    if (cesta.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drag has ended: its messages are modal, and the program the file came from
    // waits for the drop to finish.
    QTimer::singleShot(0, this, [this, cesta] { SpustChranene([&] { OtevriJinouDatabazi(cesta); }); });
}

void THlavni::PrivedVpred()
{
    if (isMinimized())
        showNormal();
    QWidget* okno = QApplication::activeModalWidget();
    if (!okno)
        okno = this;
    okno->raise();
    okno->activateWindow();
    // Where the desktop keeps other programs from taking the focus, the task bar entry asks for
    // attention instead.
    QApplication::alert(okno);
}
