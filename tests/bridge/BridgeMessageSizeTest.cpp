// The bridge on a private session bus refuses a message over 256 KiB (its UTF-8 bytes counted)
// with an error reply and a trace line, whichever method carries it, and takes one at the limit.
// A hello's agent name and version reach the trace cut short, on the hello's one line.
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"
#include "logic/support/TraceLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kLimit = 256 * 1024;

class PrivateBus : public testing::Test {
protected:
    void SetUp() override {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon did not start";
        while (!m_daemon.canReadLine())
            ASSERT_TRUE(m_daemon.waitForReadyRead(5000)) << "dbus-daemon gave no address";
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_paneforgeBus = QDBusConnection::connectToBus(address, QStringLiteral("paneforge"));
        m_agentBus = QDBusConnection::connectToBus(address, QStringLiteral("agent"));
        ASSERT_TRUE(m_paneforgeBus.isConnected() && m_agentBus.isConnected());
        ASSERT_TRUE(m_agentBus.registerService(QStringLiteral("org.kde.KWin")));
        m_bridge = std::make_unique<BridgeService>(m_paneforgeBus, QStringLiteral("org.kde.KWin"),
                                                   m_trace);
        ASSERT_TRUE(m_bridge->publish());
    }

    void TearDown() override {
        m_bridge.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("paneforge"));
        QDBusConnection::disconnectFromBus(QStringLiteral("agent"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    // The agent's call; its reply as JSON.
    QJsonObject call(const char* method, const QString& argument) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(BridgeProtocol::kServiceName),
            QString::fromLatin1(BridgeProtocol::kObjectPath),
            QString::fromLatin1(BridgeProtocol::kInterface), QString::fromLatin1(method));
        message << argument;
        const QDBusMessage reply = m_agentBus.call(message, QDBus::BlockWithGui, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        return QJsonDocument::fromJson(reply.arguments().front().toString().toUtf8()).object();
    }

    QString hello() {
        return call("Hello", QStringLiteral(R"({"protocol":1,"agent":"kwin"})"))
            .value(QStringLiteral("session"))
            .toString();
    }

    // A message of exactly `bytes` UTF-8 bytes: the JSON object with padding of `unit` (one
    // character of one or two bytes) added to reach the size.
    static QString padded(QJsonObject object, int bytes, const QString& unit) {
        object.insert(QStringLiteral("padding"), QString());
        const int base = QJsonDocument(object).toJson(QJsonDocument::Compact).size();
        const int unitBytes = unit.toUtf8().size();
        QString padding = unit.repeated((bytes - base) / unitBytes);
        padding += QString(QLatin1Char('x')).repeated((bytes - base) % unitBytes);
        object.insert(QStringLiteral("padding"), padding);
        const QString text =
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        EXPECT_EQ(text.toUtf8().size(), bytes);
        return text;
    }

    QJsonObject report(const QString& session, int bytes,
                       const QString& unit = QStringLiteral("x")) {
        return call("Report",
                    padded({{QStringLiteral("protocol"), 1},
                            {QStringLiteral("session"), session},
                            {QStringLiteral("event"), QStringLiteral("shortcutsRegistered")},
                            {QStringLiteral("names"), QJsonArray{}}},
                           bytes, unit));
    }

    std::ostringstream m_traceText;
    TraceLog m_trace{m_traceText};
    QProcess m_daemon;
    QDBusConnection m_paneforgeBus{QString()};
    QDBusConnection m_agentBus{QString()};
    std::unique_ptr<BridgeService> m_bridge;
};

TEST_F(PrivateBus, AReportAtTheLimitIsTaken) {
    const QString session = hello();
    ASSERT_FALSE(session.isEmpty());
    EXPECT_TRUE(report(session, kLimit).value(QStringLiteral("ok")).toBool());
}

TEST_F(PrivateBus, AReportOverTheLimitIsRefusedWithAnErrorReplyAndATraceLine) {
    const QString session = hello();
    const QJsonObject reply = report(session, kLimit + 1);
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool(true));
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("message too long"));
    EXPECT_NE(m_traceText.str().find("refused a Report"), std::string::npos) << m_traceText.str();
}

TEST_F(PrivateBus, TheLimitCountsBytesNotCharacters) {
    const QString session = hello();
    // 131,100 two-byte characters: fewer characters than the limit, more bytes.
    const QJsonObject reply = report(session, kLimit + 200, QString::fromUtf8("\xC3\xA9"));
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool(true));
}

TEST_F(PrivateBus, AHelloOverTheLimitStartsNoSession) {
    const QJsonObject reply = call(
        "Hello",
        padded({{QStringLiteral("protocol"), 1}, {QStringLiteral("agent"), QStringLiteral("kwin")}},
               kLimit + 1, QStringLiteral("x")));
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool(true));
    EXPECT_FALSE(m_bridge->hasSession());
}

TEST_F(PrivateBus, APullOverTheLimitTakesNoCommands) {
    const QString session = hello();
    m_bridge->send({{QStringLiteral("command"), QStringLiteral("hidePreview")}});
    const QJsonObject refused =
        call("Pull", padded({{QStringLiteral("protocol"), 1}, {QStringLiteral("session"), session}},
                            kLimit + 1, QStringLiteral("x")));
    EXPECT_FALSE(refused.value(QStringLiteral("ok")).toBool(true));
    const QJsonObject taken =
        call("Pull", padded({{QStringLiteral("protocol"), 1}, {QStringLiteral("session"), session}},
                            kLimit, QStringLiteral("x")));
    EXPECT_EQ(taken.value(QStringLiteral("commands")).toArray().size(), 1)
        << "the command waits for a Pull Paneforge reads";
}

// The trace lines that name the agent, taken and refused: an agent's texts may be as long as a
// message, and hold line breaks.
TEST_F(PrivateBus, AHellosNameAndVersionReachTheTraceCutShortOnOneLine) {
    const QString name =
        QStringLiteral("kwin\n[paneforge] bridge: forged") + QString(200000, QLatin1Char('n'));
    const QString version = QString::fromUtf8("6.3\xC3\xA9") + QString(50000, QLatin1Char('v'));
    const QString helloText =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("protocol"), 1},
                                                    {QStringLiteral("agent"), name},
                                                    {QStringLiteral("agentVersion"), version}})
                              .toJson(QJsonDocument::Compact));
    for (const bool withNonce : {false, true}) {
        SCOPED_TRACE(withNonce ? "refused for want of the nonce" : "taken");
        m_traceText.str({});
        m_bridge->requireHelloNonce(withNonce ? QStringLiteral("nonce") : QString());
        const QJsonObject reply = call("Hello", helloText);
        EXPECT_EQ(reply.value(QStringLiteral("ok")).toBool(), !withNonce);
        const std::string trace = m_traceText.str();
        EXPECT_EQ(trace.find("\n[paneforge] bridge: forged"), std::string::npos) << trace;
        const std::size_t start = trace.find("kwin?[paneforge] bridge: forged");
        ASSERT_NE(start, std::string::npos) << trace;
        const std::string line = trace.substr(start, trace.find('\n', start) - start);
        EXPECT_NE(
            line.find(std::string(64 - 31, 'n') + "... 6.3\xC3\xA9" + std::string(60, 'v') + "..."),
            std::string::npos)
            << line;
        EXPECT_LT(line.size(), 200u) << line;
    }
}

} // namespace
