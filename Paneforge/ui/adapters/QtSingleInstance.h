// QtSingleInstance: one Paneforge per user and display. The first start listens on a local
// socket that only its user can reach (private folder, user-only socket, peer credentials
// checked); a later start sends it one request and exits.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

class QtSingleInstance : public QObject {
    Q_OBJECT
public:
    // The request a second start sends.
    static constexpr const char* kOpenPreferences = "open-preferences";

    // name: a file name, made from the user and the display (see socketPath).
    explicit QtSingleInstance(QString socketPath);
    ~QtSingleInstance() override;

    // In $XDG_RUNTIME_DIR when it is private to the user, else in a private folder of the user's
    // own under the temporary folder; the user id and the display are in the name, so two
    // desktops of one user each get their own Paneforge. Empty when no private folder can be had
    // (then Paneforge runs without the single-instance socket).
    static QString socketPath(const QString& display);

    // Sends the request to a running Paneforge; true when one answered.
    bool sendToRunningInstance(const QByteArray& request, int timeoutMs = 2000);
    // Becomes the running instance; requests go to onRequest. False when the socket cannot be
    // made (the reason is in errorString).
    bool listen(std::function<void(const QByteArray&)> onRequest);
    QString errorString() const { return m_error; }
    // Stops answering and removes the socket, so a Paneforge started from now on runs itself.
    void close();

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QByteArray&)> m_onRequest;
};
