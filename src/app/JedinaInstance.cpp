/*
 * Lets a second start on the same database file reach the process that already has it, through a
 * local socket whose name both sides derive from the file's path. The starter calls
 * PredejBezicimu, which sends one line and blocks for one line back. Poslouchej relies on that
 * call having failed first, since it removes a socket that stands in its way. From then on prijmi
 * serves each connection from the event loop.
 */
#include "JedinaInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray Vpred = "vpred\n";
const QByteArray Hotovo = "hotovo\n";
// Limits each single wait, not the whole exchange, so the waits of PredejBezicimu can add up to
// more.
constexpr int CakanieMs = 1000;

} // namespace

JedinaInstance::JedinaInstance(QObject* parent) : QObject(parent)
{
    // Only the user's own processes may ask.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &JedinaInstance::prijmi);
}

QString JedinaInstance::NazevServeru(const QString& databasePath)
{
    const QFileInfo subor(databasePath);
    // The canonical path is empty for a file that does not exist; otherwise it resolves links, so
    // two routes to one file give one name.
    const QString cesta =
        subor.canonicalFilePath().isEmpty() ? subor.absoluteFilePath() : subor.canonicalFilePath();
    // 24 hex digits keep the path well under the length limit of Unix sockets: under
    // /run/user/1000 it has 50 characters.
    const QByteArray otisk =
        QCryptographicHash::hash(cesta.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString nazov = QStringLiteral("kontrolnik-") + QString::fromLatin1(otisk);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(nazov);
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("kontrolnik-%1-").arg(::getuid()) + QString::fromLatin1(otisk));
}

bool JedinaInstance::PredejBezicimu(const QString& databasePath)
{
    QLocalSocket socket;
    socket.connectToServer(NazevServeru(databasePath));
    if (!socket.waitForConnected(CakanieMs))
        return false;
    socket.write(Vpred);
    if (!socket.waitForBytesWritten(CakanieMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(CakanieMs))
            return false;
    }
    return socket.readLine() == Hotovo;
}

void JedinaInstance::Poslouchej(const QString& databasePath)
{
    const QString nazov = NazevServeru(databasePath);
    if (m_server.isListening()) {
        // NazevServeru returns an absolute path, which Qt uses unchanged as the full name, so the
        // two can be compared.
        if (m_server.fullServerName() == nazov)
            return;
        m_server.close();
    }
    if (!m_server.listen(nazov)) {
        // A socket left behind by an instance that ended without closing it: nobody answered
        // PredejBezicimu there, so it is taken over.
        QLocalServer::removeServer(nazov);
        m_server.listen(nazov);
    }
}

void JedinaInstance::prijmi()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A line may arrive in pieces; what came so far stays buffered until the next
            // readyRead.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == Vpred) {
                emit vpredPozadovane();
                socket->write(Hotovo);
            }
            // Closes only after the pending answer has been written.
            socket->disconnectFromServer();
        });
    }
}
