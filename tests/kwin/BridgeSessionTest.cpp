// The bridge's session on a private bus of its own (a dbus-daemon started by the test): who may
// say hello, what a refused hello leaves, and what becomes of an agent that stops pulling.
#include "bridge/AgentOverlayView.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/ZonePreview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>
#include <sstream>

namespace {

constexpr const char* kCompositorName = "org.kde.KWin";
constexpr const char* kNonce = "3f1c9a7e55b04d2e8a61c0f2b9d7e413";

// A session bus of the test's own, ended with the test.
class PrivateBus {
public:
    PrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

QJsonObject jsonOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {{QStringLiteral("dbusError"), reply.errorName()}};
    return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).object();
}

class BridgeSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon did not start";
        m_paneforge = connect("paneforge");
        m_compositor = connect("compositor");
        m_other = connect("other");
        ASSERT_TRUE(m_compositor.registerService(QString::fromLatin1(kCompositorName)));
        m_bridge = std::make_unique<BridgeService>(m_paneforge,
                                                   QString::fromLatin1(kCompositorName), m_trace);
        m_bridge->setListener(
            {[this](const QJsonObject&) { ++m_hellos; }, [](const QJsonObject&) {},
             [this](BridgeService::AgentLoss loss) { m_losses.push_back(loss); }});
        m_bridge->requireHelloNonce(QString::fromLatin1(kNonce));
        ASSERT_TRUE(m_bridge->publish());
        // The owner of the compositor's name is looked up asynchronously: a first hello may be
        // refused until it is known, as the agent's retry would find.
        waitUntil([this] { return !m_bridge->agentOwner().isEmpty(); });
    }

    void TearDown() override {
        m_bridge.reset();
        for (const char* name : {"paneforge", "compositor", "other"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    QDBusConnection connect(const char* name) {
        return QDBusConnection::connectToBus(m_bus.address(), QString::fromLatin1(name));
    }

    template <typename Condition> static void waitUntil(Condition condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Calls the bridge from connection and runs the event loop (Paneforge's end is in this
    // process too) until the reply comes.
    QJsonObject call(QDBusConnection& connection, const char* method, const QJsonObject& message) {
        QJsonObject withProtocol = message;
        withProtocol.insert(QStringLiteral("protocol"), BridgeProtocol::kVersion);
        QDBusMessage request = QDBusMessage::createMethodCall(
            QString::fromLatin1(BridgeProtocol::kServiceName),
            QString::fromLatin1(BridgeProtocol::kObjectPath),
            QString::fromLatin1(BridgeProtocol::kInterface), QString::fromLatin1(method));
        request << QString::fromUtf8(QJsonDocument(withProtocol).toJson(QJsonDocument::Compact));
        QDBusPendingCallWatcher watcher(connection.asyncCall(request, 5000));
        waitUntil([&] { return watcher.isFinished(); });
        return jsonOf(watcher.reply());
    }

    QString hello(const QJsonObject& fields) {
        QJsonObject message = fields;
        message.insert(QStringLiteral("agent"), QStringLiteral("kwin"));
        return call(m_compositor, "Hello", message).value(QStringLiteral("session")).toString();
    }

    QJsonObject report(const QString& session) {
        return call(m_compositor, "Report",
                    {{QStringLiteral("session"), session},
                     {QStringLiteral("event"), QStringLiteral("activated")}});
    }

    PrivateBus m_bus;
    std::ostringstream m_traceText;
    TraceLog m_trace{m_traceText};
    QDBusConnection m_paneforge{QString()};
    QDBusConnection m_compositor{QString()};
    QDBusConnection m_other{QString()};
    std::unique_ptr<BridgeService> m_bridge;
    int m_hellos = 0;
    std::vector<BridgeService::AgentLoss> m_losses;
};

TEST_F(BridgeSessionTest, OnlyAHelloWithThisRunsNonceStartsASessionAndARefusedOneEndsNone) {
    const QString session = hello({{QStringLiteral("nonce"), QString::fromLatin1(kNonce)}});
    ASSERT_EQ(session.size(), 32);
    EXPECT_EQ(m_hellos, 1);

    // Another script inside the compositor: same connection, without the nonce.
    for (const QJsonObject& intruder :
         {QJsonObject{}, QJsonObject{{QStringLiteral("nonce"), QString()}},
          QJsonObject{{QStringLiteral("nonce"), QStringLiteral("1")}},
          QJsonObject{{QStringLiteral("nonce"), QString::fromLatin1(kNonce).toUpper()}}}) {
        QJsonObject message = intruder;
        message.insert(QStringLiteral("agent"), QStringLiteral("kwin"));
        const QJsonObject reply = call(m_compositor, "Hello", message);
        EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("unknown agent"))
            << QJsonDocument(intruder).toJson().toStdString();
    }
    EXPECT_EQ(m_hellos, 1);
    EXPECT_TRUE(report(session).value(QStringLiteral("ok")).toBool())
        << "the agent's session outlives refused hellos";
    EXPECT_NE(m_traceText.str().find("refused a hello without this run's agent nonce"),
              std::string::npos);

    // Another program on the bus is not even answered.
    EXPECT_EQ(call(m_other, "Hello", {{QStringLiteral("nonce"), QString::fromLatin1(kNonce)}})
                  .value(QStringLiteral("dbusError"))
                  .toString(),
              QString::fromLatin1(BridgeProtocol::kAccessDenied));
}

TEST_F(BridgeSessionTest, HelloAnnouncesHowLongAPullIsHeld) {
    const QJsonObject reply = call(m_compositor, "Hello",
                                   {{QStringLiteral("agent"), QStringLiteral("kwin")},
                                    {QStringLiteral("nonce"), QString::fromLatin1(kNonce)}});
    EXPECT_EQ(reply.value(QStringLiteral("pullHoldMs")).toInteger(),
              BridgeProtocol::kPullHold.count());
}

TEST_F(BridgeSessionTest, ASilentAgentIsLostAndWhatWaitsForItFailsAtOnce) {
    const QString session = hello({{QStringLiteral("nonce"), QString::fromLatin1(kNonce)}});
    ASSERT_FALSE(session.isEmpty());
    EXPECT_TRUE(m_bridge->send({{QStringLiteral("command"), QStringLiteral("hidePreview")}}));

    m_bridge->agentWentSilent();

    ASSERT_EQ(m_losses.size(), 1u);
    EXPECT_EQ(m_losses.front(), BridgeService::AgentLoss::Silent);
    EXPECT_FALSE(m_bridge->hasSession());
    EXPECT_FALSE(m_bridge->send({{QStringLiteral("command"), QStringLiteral("hidePreview")}}))
        << "a command for no agent is refused, not queued";
    EXPECT_EQ(report(session).value(QStringLiteral("error")).toString(),
              QStringLiteral("stale session"));
    EXPECT_NE(m_traceText.str().find("it is lost; 1 queued commands dropped"), std::string::npos);
}

TEST_F(BridgeSessionTest, CommandsWaitingForAnAgentThatDoesNotPullAreBounded) {
    const QString session = hello({{QStringLiteral("nonce"), QString::fromLatin1(kNonce)}});
    ASSERT_FALSE(session.isEmpty());
    const QJsonObject command{{QStringLiteral("command"), QStringLiteral("hidePreview")}};
    for (int i = 0; i < BridgeService::kMaxQueuedCommands; ++i)
        ASSERT_TRUE(m_bridge->send(command)) << i;
    EXPECT_FALSE(m_bridge->send(command));

    // A Pull takes them all, and the queue has room again.
    const QJsonObject pulled = call(m_compositor, "Pull", {{QStringLiteral("session"), session}});
    EXPECT_EQ(pulled.value(QStringLiteral("commands")).toArray().size(),
              BridgeService::kMaxQueuedCommands);
    EXPECT_TRUE(m_bridge->send(command));
}

TEST_F(BridgeSessionTest, ZonesGoOnlyToAnAgentThatDrawsThemAndAnyOtherGetsTheDropAsAPreview) {
    // A GNOME Shell keeps the extension it started with until the next login: after an upgrade
    // the agent may be one from before zones.
    AgentWindowSystem system(*m_bridge, "KWin script", "kwin", m_trace);
    m_bridge->setListener({[&](const QJsonObject& hello) { system.agentArrived(hello); },
                           [](const QJsonObject&) {}, [](BridgeService::AgentLoss) {}});
    AgentOverlayView overlay(*m_bridge, system);
    ZonePreview preview;
    preview.zones = {{{0, 0, 960, 1080}, 1, false}, {{960, 0, 960, 1080}, 2, true}};
    preview.drop = {960, 0, 960, 1080};
    struct Case {
        const char* what;
        QJsonArray capabilities;
        const char* command;
    };
    const Case cases[] = {
        {"an agent that draws zones",
         {QStringLiteral("preview"), QStringLiteral("zones")},
         "showZones"},
        {"an agent from before zones", {QStringLiteral("preview")}, "showPreview"},
    };
    for (const Case& c : cases) {
        const QString session = hello({{QStringLiteral("nonce"), QString::fromLatin1(kNonce)},
                                       {QStringLiteral("capabilities"), c.capabilities}});
        ASSERT_FALSE(session.isEmpty()) << c.what;
        overlay.showZones(preview);
        const QJsonArray commands =
            call(m_compositor, "Pull", {{QStringLiteral("session"), session}})
                .value(QStringLiteral("commands"))
                .toArray();
        ASSERT_EQ(commands.size(), 1) << c.what;
        EXPECT_EQ(commands.at(0).toObject().value(QStringLiteral("command")).toString(),
                  QString::fromLatin1(c.command))
            << c.what;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
