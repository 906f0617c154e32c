// The update check and the first-install report over the real transport, against the test server:
// what goes on the wire and what every kind of reply ends in.
#include "ServiceServer.h"
#include "TemporaryFolder.h"
#include "logic/services/ComUtil.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtHttpClient.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// A port on which nothing listens: bound once, then released.
int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class ServiceRequests : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "the test server did not start"; }

    ComUtil& comUtil(const std::string& apiBase, const std::string& reportBase) {
        BuildSettings build;
        build.apiBaseAddress = apiBase;
        build.reportBaseAddress = reportBase;
        build.webBaseAddress = "https://www.example.org";
        ApplicationInfo application;
        application.shortVersion = "1.0";
        application.localizedDisplayName = "Paneforge Ünï";
        m_comUtil = std::make_unique<ComUtil>(ComUtil::Dependencies{
            http, settings, build, application,
            [] {
                return LocaleName{"zh", "CN"};
            },
            [] { return std::optional<std::string>("44266E5E-D476-4718-BD0D-782E66C83DEA"); },
            "Debian GNU/Linux 12 (bookworm)",
            [](const std::string& key) { return "<" + key + ">"; }, output, trace});
        return *m_comUtil;
    }

    struct Result {
        bool available;
        std::optional<std::string> text;
    };
    std::optional<Result> checkUpdateAgainst(const std::string& apiBase) {
        std::vector<Result> results;
        comUtil(apiBase, "").checkUpdate([&](bool available, std::optional<std::string> text) {
            results.push_back({available, std::move(text)});
        });
        if (!processEventsUntil([&] { return !results.empty(); }))
            return std::nullopt;
        return results.front();
    }

    ServiceServer server;
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    TraceLog trace;
    QtHttpClient::Options options = [] {
        QtHttpClient::Options o;
        o.timeout = 1500ms; // the default is 30 s; the time-out case must not slow the suite
        return o;
    }();
    QtHttpClient http{options, trace};
    std::ostringstream output;

private:
    std::unique_ptr<ComUtil> m_comUtil;
};

TEST_F(ServiceRequests, UpdateCheckIsAGetWithTheFormInTheQuery) {
    const std::optional<Result> result = checkUpdateAgainst(server.base("code0"));
    ASSERT_TRUE(result);
    const std::vector<nlohmann::json> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["path"], "/code0/homepage/version?appid=0000000001&version=1.0");
    EXPECT_EQ(requests[0]["body"], "");
    EXPECT_FALSE(requests[0]["headers"].contains("content-type"));
    EXPECT_FALSE(requests[0]["headers"].contains("authorization"));
}

TEST_F(ServiceRequests, LaunchReportIsAFormPostInKeyOrder) {
    comUtil("", server.base("code0")).sendFirstInstallGAEvent();
    ASSERT_TRUE(processEventsUntil([&] { return !output.str().empty(); }));
    const std::vector<nlohmann::json> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/code0/api/app/launch");
    EXPECT_EQ(requests[0]["headers"]["content-type"],
              "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(requests[0]["body"],
              "appName=Paneforge%20%C3%9Cn%C3%AF&appVersion=1.0&countryCode=cn"
              "&deviceGuid=44266E5E-D476-4718-BD0D-782E66C83DEA&languageCode=zh"
              "&osVersion=Debian%20GNU/Linux%2012%20%28bookworm%29&sku=com.brightfen.Paneforge");
    EXPECT_EQ(output.str(), "\"sendFirstInstallGAEvent Succeed\"\n");
}

struct UpdateCase {
    const char* scenario; // "refused": nothing listens
    bool available;
    std::optional<std::string> text;
    // The start of the log line, or "" for none.
    std::string output;
};

class UpdateCheckOverTheWire : public ServiceRequests,
                               public testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateCheckOverTheWire, EndsInTheOutcomeOfTheReply) {
    const UpdateCase& c = GetParam();
    const std::string base = std::string(c.scenario) == "refused"
                                 ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/x"
                                 : server.base(c.scenario);
    const std::optional<Result> result = checkUpdateAgainst(base);
    ASSERT_TRUE(result) << "no reply at all";
    EXPECT_EQ(result->available, c.available);
    EXPECT_EQ(result->text, c.text);
    const std::string printed = output.str();
    if (c.output.empty()) {
        EXPECT_EQ(printed, "");
    } else {
        EXPECT_EQ(printed.rfind(c.output, 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "one whole line";
        EXPECT_EQ(printed.back(), '\n');
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, UpdateCheckOverTheWire,
    testing::Values(
        UpdateCase{"code0", true, "2.0", ""}, UpdateCase{"code0-nodata", true, std::nullopt, ""},
        UpdateCase{"code1", false, "<CheckUpdate.Msg.AlreadyLatest>", ""},
        UpdateCase{"status500", true, "3.0", ""},
        UpdateCase{"empty-object", false, "<CheckUpdate.Msg.NetworkError>", ""},
        UpdateCase{"scalar", false, "<CheckUpdate.Msg.NetworkError>", ""},
        UpdateCase{"html", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: the reply body is not JSON\""},
        UpdateCase{"empty", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: the reply body is empty\""},
        UpdateCase{"hang", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: The request timed out after 1500 ms\""},
        UpdateCase{"big", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: The reply is larger than 1 MiB\""},
        UpdateCase{"gzip-bomb", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: "},
        UpdateCase{"gzip-2mib", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: The reply is larger than 1 MiB\""},
        UpdateCase{"gzip-small", true, "2.0", ""},
        UpdateCase{"short-body", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: "},
        UpdateCase{"refused", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: Connection refused\""},
        UpdateCase{"redirect", true, "2.0", ""},
        UpdateCase{"redirect-loop", false, "<CheckUpdate.Msg.NetworkError>",
                   "\"Failed to Check update NetworkError: Too many redirects"}),
    [](const testing::TestParamInfo<UpdateCase>& info) {
        std::string name = info.param.scenario;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(ServiceRequests, TheHandlerNeverRunsFromInsideSendAndRunsOnce) {
    int calls = 0;
    http.send(HttpMethod::get, "ftp://update.example.org", {}, [&](HttpReply) { ++calls; });
    http.send(HttpMethod::get, server.base("code1"), {}, [&](HttpReply) { ++calls; });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(processEventsUntil([&] { return calls == 2; }));
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(calls, 2);
}

TEST_F(ServiceRequests, AnAddressThatCannotBeUsedReachesTheHandlerAsAnError) {
    const std::optional<Result> result = checkUpdateAgainst("http://update.example.org");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->available);
    EXPECT_EQ(output.str().rfind("\"Failed to Check update NetworkError: cannot send", 0), 0u)
        << output.str();
}

struct LaunchCase {
    const char* scenario;
    std::string output;
    bool accepted;
};

class LaunchReportOverTheWire : public ServiceRequests,
                                public testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchReportOverTheWire, StoresTheFlagOnlyOnCodeZero) {
    const LaunchCase& c = GetParam();
    comUtil("", server.base(c.scenario)).sendFirstInstallGAEvent();
    ASSERT_TRUE(processEventsUntil([&] { return !output.str().empty(); }));
    EXPECT_EQ(output.str().rfind(c.output, 0), 0u) << output.str();
    SettingsStore onDisk(settings.file(), warnings);
    EXPECT_EQ(onDisk.boolForKey(SettingsKeys::hasSentFirstInstallReport), c.accepted);

    // The next launch sends again only while no report was accepted.
    output.str("");
    comUtil("", server.base(c.scenario)).sendFirstInstallGAEvent();
    if (c.accepted) {
        QCoreApplication::processEvents();
        EXPECT_EQ(server.requests().size(), 1u) << "no request at all once the flag is set";
    } else {
        ASSERT_TRUE(processEventsUntil([&] { return !output.str().empty(); }));
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LaunchReportOverTheWire,
    testing::Values(
        LaunchCase{"code0", "\"sendFirstInstallGAEvent Succeed\"\n", true},
        LaunchCase{"status500", "\"sendFirstInstallGAEvent Succeed\"\n", true},
        LaunchCase{"code2", "\"sendFirstInstallGAEvent Failed\"\n", false},
        LaunchCase{"scalar", "\"sendFirstInstallGAEvent Failed\"\n", false},
        LaunchCase{"html", "\"sendFirstInstallGAEvent Failed: the reply body is not JSON\"\n",
                   false},
        LaunchCase{"big", "\"sendFirstInstallGAEvent Failed: The reply is larger", false}),
    [](const testing::TestParamInfo<LaunchCase>& info) {
        std::string name = info.param.scenario;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
