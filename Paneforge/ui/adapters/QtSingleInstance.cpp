// QtSingleInstance: the socket is created with user-only access; a request is one line, read
// with a size cap, so a stray client can neither block the main loop nor grow memory.
#include "ui/adapters/QtSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxRequestSize = 256;

// The connecting process runs as this user (SO_PEERCRED); anyone else is turned away even if
// the socket's permissions were loosened.
bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

// A folder only this user can enter, as $XDG_RUNTIME_DIR is: made 0700 if missing, refused if
// it is a symbolic link, belongs to someone else or lets others in.
bool isPrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    return ::lstat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

} // namespace

QtSingleInstance::QtSingleInstance(QString socketPath)
    : m_path(std::move(socketPath)) {}

QtSingleInstance::~QtSingleInstance() = default;

QString QtSingleInstance::socketPath(const QString& display) {
    QString safeDisplay;
    for (QChar c : display)
        safeDisplay += (c.isLetterOrNumber() || c == u'.') ? c : u'_';
    const QString name = QStringLiteral("com.brightfen.Paneforge-%1-%2.socket")
                             .arg(::getuid())
                             .arg(safeDisplay.isEmpty() ? QStringLiteral("none") : safeDisplay);
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !isPrivateFolder(folder)) {
        // Without a runtime folder, a private one in the shared temporary folder, so no other
        // user can put a socket of theirs where ours is looked for.
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("paneforge-%1").arg(::getuid()));
        if (!isPrivateFolder(folder))
            return {};
    }
    return QDir(folder).filePath(name);
}

bool QtSingleInstance::sendToRunningInstance(const QByteArray& request, int timeoutMs) {
    if (m_path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer tells us the request was taken, not merely that a socket file existed.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine(kMaxRequestSize).trimmed() == "ok";
}

bool QtSingleInstance::listen(std::function<void(const QByteArray&)> onRequest) {
    m_onRequest = std::move(onRequest);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no private folder for the socket");
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Nobody answered on it (we asked first), so the file is left from a crash.
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) {
            m_error = m_server->errorString();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            if (!peerIsThisUser(*client)) {
                client->abort();
                continue;
            }
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine()) {
                    if (client->bytesAvailable() > kMaxRequestSize)
                        client->abort();
                    return;
                }
                const QByteArray request = client->readLine(kMaxRequestSize).trimmed();
                client->write("ok\n");
                client->flush();
                client->disconnectFromServer();
                if (m_onRequest)
                    m_onRequest(request);
            });
        }
    });
    return true;
}

void QtSingleInstance::close() {
    if (m_server)
        m_server->close();
}
