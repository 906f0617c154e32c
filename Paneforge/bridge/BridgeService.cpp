// BridgeService: sender check, session, long-held Pull; every reply carries the protocol version.
#include "bridge/BridgeService.h"

#include "bridge/RandomToken.h"

#include "bridge/BridgeMessageReader.h"
#include "bridge/BridgeProtocol.h"
#include "logic/support/TraceLog.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonDocument>


namespace {

// An agent's name or version as the trace shows it: at most this many characters, each control
// character as '?', so that a long or many-lined text neither floods the log nor forges a line.
constexpr qsizetype kTracedCharacters = 64;

std::string traced(const QJsonObject& hello, const char* key) {
    QString text = hello.value(QLatin1String(key)).toString();
    if (text.size() > kTracedCharacters) {
        text.truncate(kTracedCharacters);
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += QStringLiteral("...");
    }
    for (QChar& character : text)
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char('?');
    return text.toStdString();
}

} // namespace

BridgeService::BridgeService(QDBusConnection bus, QString agentBusName, const TraceLog& trace)
    : m_bus(std::move(bus))
    , m_agentBusName(std::move(agentBusName))
    , m_trace(trace)
    , m_ownerWatcher(m_agentBusName, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    m_pullTimer.setSingleShot(true);
    m_pullTimer.setInterval(BridgeProtocol::kPullHold);
    connect(&m_pullTimer, &QTimer::timeout, this, [this] { answerPull({}); });
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setInterval(2 * BridgeProtocol::kPullHold);
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] { agentWentSilent(); });
    connect(&m_ownerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
}

BridgeService::~BridgeService() {
    endSession();
    // Qt's unregisterService dereferences the bus's interface, which a connection that never
    // connected (or was lost) does not have.
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterObject(QString::fromLatin1(BridgeProtocol::kObjectPath));
    m_bus.unregisterService(QString::fromLatin1(BridgeProtocol::kServiceName));
}

bool BridgeService::publish() {
    if (!m_bus.isConnected()) {
        m_trace.write("bridge: no session bus");
        return false;
    }
    if (!m_bus.registerObject(QString::fromLatin1(BridgeProtocol::kObjectPath), this,
                              QDBusConnection::ExportScriptableSlots)) {
        m_trace.write("bridge: cannot serve " + std::string(BridgeProtocol::kObjectPath));
        return false;
    }
    if (!m_bus.registerService(QString::fromLatin1(BridgeProtocol::kServiceName))) {
        m_trace.write("bridge: the name " + std::string(BridgeProtocol::kServiceName) +
                      " is taken: " + m_bus.lastError().message().toStdString());
        m_bus.unregisterObject(QString::fromLatin1(BridgeProtocol::kObjectPath));
        return false;
    }
    lookUpAgentOwner();
    m_trace.write("bridge: serving " + std::string(BridgeProtocol::kServiceName) + " for " +
                  m_agentBusName.toStdString());
    return true;
}

void BridgeService::lookUpAgentOwner() {
    // Asynchronous: the bus daemon may be slow, and the interface thread never waits for it.
    if (m_ownerLookupPending)
        return;
    m_ownerLookupPending = true;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("GetNameOwner"))
                        << m_agentBusName),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                m_ownerLookupPending = false;
                const QDBusPendingReply<QString> owner = *call;
                if (owner.isError()) {
                    m_trace.write("bridge: " + m_agentBusName.toStdString() +
                                  " has no owner yet: " + owner.error().message().toStdString());
                    return;
                }
                // The watcher may have told of a newer owner meanwhile.
                if (m_agentOwner.isEmpty()) {
                    m_agentOwner = owner.value();
                    m_trace.write("bridge: " + m_agentBusName.toStdString() + " belongs to " +
                                  m_agentOwner.toStdString());
                }
            });
}

void BridgeService::ownerChanged(const QString& newOwner) {
    m_trace.write("bridge: " + m_agentBusName.toStdString() + " now " +
                  (newOwner.isEmpty() ? std::string("has no owner")
                                      : "belongs to " + newOwner.toStdString()));
    // The new compositor's agent may have said hello before this news came (the owner was
    // looked up for it): its session stays.
    if (newOwner == m_agentOwner)
        return;
    setAgentOwner(newOwner);
    if (m_listener.agentLost)
        m_listener.agentLost(AgentLoss::OwnerChanged);
}

void BridgeService::setAgentOwner(QString uniqueName) {
    if (uniqueName == m_agentOwner)
        return;
    m_agentOwner = std::move(uniqueName);
    endSession();
}

void BridgeService::agentWentSilent() {
    if (!m_session)
        return;
    m_trace.write("bridge: the agent has not pulled for " +
                  std::to_string(m_silenceTimer.interval() / 1000) + " s: it is lost; " +
                  std::to_string(m_queue.size()) + " queued commands dropped");
    endSession();
    if (m_listener.agentLost)
        m_listener.agentLost(AgentLoss::Silent);
}

bool BridgeService::fromAgent() {
    const QString sender = message().service();
    if (!m_agentOwner.isEmpty() && sender == m_agentOwner)
        return true;
    if (m_agentOwner.isEmpty()) {
        // The compositor may have taken its name after Paneforge started, and its owner is not
        // known yet: the agent tries again, by then it is.
        lookUpAgentOwner();
        m_trace.write("bridge: refused a call from " + sender.toStdString() + ": the owner of " +
                      m_agentBusName.toStdString() + " is not known yet");
    } else {
        m_trace.write("bridge: refused a call from " + sender.toStdString() +
                      ", not the owner of " + m_agentBusName.toStdString());
    }
    sendErrorReply(
        QString::fromLatin1(BridgeProtocol::kAccessDenied),
        QStringLiteral("Only the owner of %1 may call Paneforge's bridge").arg(m_agentBusName));
    return false;
}

std::optional<QJsonObject> BridgeService::parse(const QString& request, QString& error) const {
    // The size is checked before the message is parsed: an agent gone wrong must not make
    // Paneforge parse and hold megabytes.
    Expected<QJsonObject> object = BridgeMessageReader::message(request);
    if (object)
        return std::move(object.value());
    error = QString::fromStdString(object.error().description);
    if (error == QLatin1String(BridgeMessageReader::kTooLong))
        m_trace.write("bridge: refused a " + message().member().toStdString() +
                      " call: " + object.error().description + " (more than " +
                      std::to_string(BridgeProtocol::kMaxMessageBytes) + " bytes)");
    return std::nullopt;
}

bool BridgeService::sessionMatches(const QJsonObject& message) const {
    return m_session && message.value(QStringLiteral("session")).toString() == *m_session;
}

QString BridgeService::reply(QJsonObject object) {
    object.insert(QStringLiteral("protocol"), BridgeProtocol::kVersion);
    if (!object.contains(QStringLiteral("ok")))
        object.insert(QStringLiteral("ok"), true);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString BridgeService::failure(const QString& error) {
    QJsonObject object{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
    if (error == QLatin1String("unsupported protocol"))
        object.insert(QStringLiteral("supported"), QJsonArray{BridgeProtocol::kVersion});
    return reply(object);
}

QString BridgeService::Hello(const QString& request) {
    if (!fromAgent())
        return {};
    QString error;
    const auto hello = parse(request, error);
    if (!hello) {
        m_trace.write("bridge: refused a hello: " + error.toStdString());
        return failure(error);
    }
    if (!m_helloNonce.isEmpty() &&
        hello->value(QStringLiteral("nonce")).toString() != m_helloNonce) {
        // Another script inside the same compositor: it shares the agent's connection, but not
        // the nonce of the copy Paneforge loaded. The running session stays.
        m_trace.write("bridge: refused a hello without this run's agent nonce (agent " +
                      traced(*hello, "agent") + " " + traced(*hello, "agentVersion") + ")");
        return failure(QStringLiteral("unknown agent"));
    }
    endSession();
    m_session = RandomToken::make();
    // The agent pulls right after its snapshot.
    m_silenceTimer.start();
    // The trace numbers sessions; the token itself is a secret of the two ends.
    m_trace.write("bridge: agent " + traced(*hello, "agent") + " " +
                  traced(*hello, "agentVersion") + " connected, session " +
                  std::to_string(++m_sessionCounter));
    if (m_listener.agentArrived)
        m_listener.agentArrived(*hello);
    return reply(
        {{QStringLiteral("session"), *m_session},
         {QStringLiteral("pullHoldMs"), static_cast<qint64>(BridgeProtocol::kPullHold.count())}});
}

QString BridgeService::Report(const QString& request) {
    if (!fromAgent())
        return {};
    QString error;
    const auto event = parse(request, error);
    if (!event)
        return failure(error);
    if (!sessionMatches(*event))
        return failure(QStringLiteral("stale session"));
    if (m_listener.event)
        m_listener.event(*event);
    return reply({});
}

QString BridgeService::Pull(const QString& request) {
    if (!fromAgent())
        return {};
    QString error;
    const auto pull = parse(request, error);
    if (!pull)
        return failure(error);
    if (!sessionMatches(*pull))
        return failure(QStringLiteral("stale session"));
    // One held Pull per session: an older one is answered empty.
    answerPull({});
    m_silenceTimer.stop();
    if (!m_queue.isEmpty()) {
        const QJsonArray commands = m_queue;
        m_queue = {};
        m_silenceTimer.start();
        return reply({{QStringLiteral("commands"), commands}});
    }
    setDelayedReply(true);
    m_heldPull = message();
    m_pullTimer.start();
    return {};
}

void BridgeService::answerPull(const QJsonArray& commands) {
    if (!m_heldPull)
        return;
    m_pullTimer.stop();
    const QDBusMessage held = *m_heldPull;
    m_heldPull.reset();
    m_bus.send(held.createReply(reply({{QStringLiteral("commands"), commands}})));
    // Armed only now, never while a Pull is held: after a stall of Paneforge itself (stopped,
    // busy) the held Pull is answered first, and the agent's next Pull stops this again.
    m_silenceTimer.start();
}

bool BridgeService::send(QJsonObject command) {
    if (!m_session) {
        m_trace.write("bridge: no agent; dropped command " +
                      command.value(QStringLiteral("command")).toString().toStdString());
        return false;
    }
    if (m_queue.size() >= kMaxQueuedCommands) {
        m_trace.write("bridge: " + std::to_string(m_queue.size()) +
                      " commands wait for the agent; dropped command " +
                      command.value(QStringLiteral("command")).toString().toStdString());
        return false;
    }
    command.insert(QStringLiteral("protocol"), BridgeProtocol::kVersion);
    m_queue.append(command);
    flush();
    return true;
}

void BridgeService::flush() {
    if (!m_heldPull || m_queue.isEmpty())
        return;
    const QJsonArray commands = m_queue;
    m_queue = {};
    answerPull(commands);
}

void BridgeService::endSession() {
    if (m_heldPull) {
        m_pullTimer.stop();
        const QDBusMessage held = *m_heldPull;
        m_heldPull.reset();
        m_bus.send(held.createReply(failure(QStringLiteral("stale session"))));
    }
    m_queue = {};
    m_session.reset();
    m_silenceTimer.stop();
}
