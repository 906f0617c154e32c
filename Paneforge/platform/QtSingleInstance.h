// QtSingleInstance: one Paneforge per user and display. The first start listens on a local
// socket that only its user can reach; a later start sends it one request and exits.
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

    // $XDG_RUNTIME_DIR (private to the user), else the temporary folder, with the user id and
    // the display in the name so two desktops of one user each get their own Paneforge.
    static QString socketPath(const QString& display);

    // Sends the request to a running Paneforge; true when one answered.
    bool sendToRunningInstance(const QByteArray& request, int timeoutMs = 2000);
    // Becomes the running instance; requests go to onRequest. False when the socket cannot be
    // made (the reason is in errorString).
    bool listen(std::function<void(const QByteArray&)> onRequest);
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QByteArray&)> m_onRequest;
};
