// Usage events delivered to a collector over the real transport, and the secret kept out of every
// line Paneforge writes.
#include "ServiceServer.h"
#include "TemporaryFolder.h"
#include "logic/services/LocalUsageReporter.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtHttpClient.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr const char* kSecret = "5E1F0C2A-93B7-4D6E-A8F1-0C2B3D4E5F60";

class UsageDelivery : public testing::Test {
protected:
    std::unique_ptr<LocalUsageReporter> reporterFor(const std::string& collector) {
        LocalUsageReporter::Options options{folder.path() / "state", collector, "1.0"};
        options.installCrashHandler = false;
        return std::make_unique<LocalUsageReporter>(LocalUsageReporter::Dependencies{
            http, trace, [] { return std::chrono::system_clock::now(); }, options});
    }
    std::filesystem::path outbox() const {
        return folder.path() / "state" / LocalUsageReporter::kOutboxFileName;
    }

    ServiceServer server;
    TemporaryFolder folder;
    std::ostringstream traced;
    TraceLog trace{traced};
    QtHttpClient http{QtHttpClient::Options{}, trace};
};

TEST_F(UsageDelivery, AcceptedEventsArePostedWithTheSecretAndLeaveTheOutbox) {
    ASSERT_TRUE(server.running());
    auto reporter = reporterFor(server.base("code0") + "/events");
    reporter->setUserId("USER-1");
    reporter->start(kSecret);
    reporter->recordEvent("App_Launch");
    ASSERT_TRUE(processEventsUntil([&] { return !reporter->isDelivering(); }));
    ASSERT_TRUE(processEventsUntil([&] { return std::filesystem::file_size(outbox()) == 0; }));

    const std::vector<nlohmann::json> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/code0/events");
    const std::string body = requests[0]["body"];
    EXPECT_EQ(body.rfind(std::string("appSecret=") + kSecret + "&events=", 0), 0u) << body;
    EXPECT_NE(body.find("App_Launch"), std::string::npos);
    EXPECT_EQ(traced.str().find(kSecret), std::string::npos);
}

TEST_F(UsageDelivery, AFailedDeliveryKeepsTheEventsAndNeverPrintsTheSecret) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/events";
    probe.close();

    for (const std::string& collector :
         {refused, server.base("html") + "/events", server.base("code1") + "/events",
          std::string("http://collector.example.org/events")}) {
        auto reporter = reporterFor(collector);
        reporter->start(kSecret);
        reporter->recordEvent("ChangeWindow", {{"position", "left"}});
        ASSERT_TRUE(processEventsUntil([&] { return !reporter->isDelivering(); })) << collector;
        EXPECT_GT(std::filesystem::file_size(outbox()), 0u) << collector;
        std::filesystem::remove(outbox());
    }
    EXPECT_NE(traced.str().find("did not accept"), std::string::npos) << traced.str();
    EXPECT_EQ(traced.str().find(kSecret), std::string::npos) << traced.str();
    // Plain http to another machine never carried the secret: the request was not sent.
    for (const nlohmann::json& request : server.requests())
        EXPECT_NE(request["path"], "/events");
}

} // namespace
