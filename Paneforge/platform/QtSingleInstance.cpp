// QtSingleInstance: the socket is created with user-only access; a request is one line, read
// with a size cap, so a stray client can neither block the main loop nor grow memory.
#include "platform/QtSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr qint64 kMaxRequestSize = 256;
}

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
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::tempPath();
    return QDir(folder).filePath(name);
}

bool QtSingleInstance::sendToRunningInstance(const QByteArray& request, int timeoutMs) {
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
