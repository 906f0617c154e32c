// BridgeService: sender check, session, long-held Pull; every reply carries the protocol version.
#include "bridge/BridgeService.h"

#include "bridge/BridgeProtocol.h"
#include "logic/support/TraceLog.h"

#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <array>

BridgeService::BridgeService(QDBusConnection bus, QString agentBusName, const TraceLog& trace)
    : m_bus(std::move(bus))
    , m_agentBusName(std::move(agentBusName))
    , m_trace(trace) {
    m_pullTimer.setSingleShot(true);
    m_pullTimer.setInterval(BridgeProtocol::kPullHold);
    connect(&m_pullTimer, &QTimer::timeout, this, [this] { answerPull({}); });
}

BridgeService::~BridgeService() {
    endSession();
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
    if (auto* interface = m_bus.interface()) {
        const auto owner = interface->serviceOwner(m_agentBusName);
        if (owner.isValid())
            m_agentOwner = owner.value();
    }
    m_trace.write("bridge: serving " + std::string(BridgeProtocol::kServiceName) + " for " +
                  m_agentBusName.toStdString() + " (owner " +
                  (m_agentOwner.isEmpty() ? std::string("none") : m_agentOwner.toStdString()) +
                  ")");
    return true;
}

void BridgeService::setAgentOwner(QString uniqueName) {
    if (uniqueName == m_agentOwner)
        return;
    m_agentOwner = std::move(uniqueName);
    endSession();
}

bool BridgeService::fromAgent() {
    const QString sender = message().service();
    // The owner is looked up again when unknown: the agent's compositor may have taken its name
    // after Paneforge started.
    if (m_agentOwner.isEmpty())
        if (auto* interface = m_bus.interface()) {
            const auto owner = interface->serviceOwner(m_agentBusName);
            if (owner.isValid())
                m_agentOwner = owner.value();
        }
    if (!m_agentOwner.isEmpty() && sender == m_agentOwner)
        return true;
    m_trace.write("bridge: refused a call from " + sender.toStdString() + ", not the owner of " +
                  m_agentBusName.toStdString());
    sendErrorReply(
        QString::fromLatin1(BridgeProtocol::kAccessDenied),
        QStringLiteral("Only the owner of %1 may call Paneforge's bridge").arg(m_agentBusName));
    return false;
}

std::optional<QJsonObject> BridgeService::parse(const QString& request, QString& error) const {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    QJsonObject object = document.object();
    if (object.value(QStringLiteral("protocol")).toInt(-1) != BridgeProtocol::kVersion) {
        error = QStringLiteral("unsupported protocol");
        return std::nullopt;
    }
    return object;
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

QString BridgeService::newSessionToken() {
    // 128 bits from the system's entropy source: a caller that did not get the hello's reply
    // cannot guess it (a counter could be).
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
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
    endSession();
    m_session = newSessionToken();
    // The trace numbers sessions; the token itself is a secret of the two ends.
    m_trace.write("bridge: agent " +
                  hello->value(QStringLiteral("agent")).toString().toStdString() + " " +
                  hello->value(QStringLiteral("agentVersion")).toString().toStdString() +
                  " connected, session " + std::to_string(++m_sessionCounter));
    if (m_listener.agentArrived)
        m_listener.agentArrived(*hello);
    return reply({{QStringLiteral("session"), *m_session}});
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
    if (!m_queue.isEmpty()) {
        const QJsonArray commands = m_queue;
        m_queue = {};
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
}

void BridgeService::send(QJsonObject command) {
    if (!m_session) {
        m_trace.write("bridge: no agent; dropped command " +
                      command.value(QStringLiteral("command")).toString().toStdString());
        return;
    }
    command.insert(QStringLiteral("protocol"), BridgeProtocol::kVersion);
    m_queue.append(command);
    flush();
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
}
