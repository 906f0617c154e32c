// BridgeService: Paneforge's end of the bridge on the session bus. Answers only the agent's own
// connection (the owner of the compositor's name, followed as it changes), keeps the session and
// the command queue, notices an agent that stopped pulling, and hands each event to its listener.
// Knows nothing about windows.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

class TraceLog;

class BridgeService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brightfen.Paneforge.Bridge1")

public:
    enum class AgentLoss {
        Silent,       // the agent stopped pulling: stuck, unloaded, or its calls fail
        OwnerChanged, // the compositor's connection changed hands (a restart, a crash)
    };

    struct Listener {
        // A new agent said hello (a new session began; everything the last one said is void).
        std::function<void(const QJsonObject& hello)> agentArrived;
        // One event of the current session, in the order the agent sent them.
        std::function<void(const QJsonObject& event)> event;
        // The session ended without a new hello: the agent stopped pulling, or the compositor's
        // connection changed hands. Everything the agent said is void.
        std::function<void(AgentLoss)> agentLost;
    };

    // Commands waiting for an agent that does not pull are dropped beyond this many.
    static constexpr int kMaxQueuedCommands = 1024;

    // agentBusName: the compositor's well-known name whose owner alone may call.
    BridgeService(QDBusConnection bus, QString agentBusName, const TraceLog& trace);
    ~BridgeService() override;

    // Takes the service name and serves the object. False (traced) when the name is taken.
    bool publish();
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Queues a command for the agent; it leaves with the next Pull reply. False (traced) when
    // there is no session or the queue is full: the command will never reach an agent.
    bool send(QJsonObject command);
    // A hello is accepted only with this value as its "nonce" (the KWin agent's copy carries
    // it); empty: any hello of the owner's connection.
    void requireHelloNonce(QString nonce) { m_helloNonce = std::move(nonce); }
    bool hasSession() const { return m_session.has_value(); }
    // Ends the session: the held Pull is answered "stale session", queued commands are dropped.
    void endSession();
    // The owner of the agent's bus name changed (or vanished): a new agent must say hello.
    void setAgentOwner(QString uniqueName);
    const QString& agentOwner() const { return m_agentOwner; }
    // The agent has not pulled for two holds of a Pull: it is stuck, gone, or its calls fail.
    // The session ends, queued commands are dropped and the listener hears of the loss.
    void agentWentSilent();

public slots:
    Q_SCRIPTABLE QString Hello(const QString& request);
    Q_SCRIPTABLE QString Report(const QString& request);
    Q_SCRIPTABLE QString Pull(const QString& request);

private:
    bool fromAgent();
    void lookUpAgentOwner();
    void ownerChanged(const QString& newOwner);
    std::optional<QJsonObject> parse(const QString& request, QString& error) const;
    bool sessionMatches(const QJsonObject& message) const;
    void answerPull(const QJsonArray& commands);
    void flush();
    static QString reply(QJsonObject object);
    static QString failure(const QString& error);

    QDBusConnection m_bus;
    QString m_agentBusName;
    QString m_agentOwner;
    const TraceLog& m_trace;
    QDBusServiceWatcher m_ownerWatcher;
    bool m_ownerLookupPending = false;
    QString m_helloNonce;
    Listener m_listener;
    std::optional<QString> m_session;
    int m_sessionCounter = 0;
    QJsonArray m_queue;
    std::optional<QDBusMessage> m_heldPull;
    QTimer m_pullTimer;
    // Runs while no Pull is held: an agent pulls again at once after every answer.
    QTimer m_silenceTimer;
};
