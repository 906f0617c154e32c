// The facts with their fallbacks, the update check and the first-install report, over a scripted
// HTTP client and a real settings file.
#include "logic/services/ComUtil.h"
#include "logic/services/ServiceReply.h"

#include "ScriptedHttpClient.h"
#include "TemporaryFolder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

BuildSettings testBuildSettings() {
    BuildSettings build;
    build.apiBaseAddress = "https://api.example.org";
    build.reportBaseAddress = "https://report.example.org";
    build.webBaseAddress = "https://www.example.org";
    build.toolsPageAddress = "https://www.example.org/tools";
    build.regionalToolsPageAddress = "https://cn.example.org/tools";
    build.applicationSecret = "11111111-2222-3333-4444-555555555555";
    return build;
}

class ComUtilTest : public testing::Test {
protected:
    ComUtil& comUtil() {
        if (!m_comUtil) {
            m_comUtil = std::make_unique<ComUtil>(ComUtil::Dependencies{
                http, settings, testBuildSettings(), application, [this] { return locale; },
                [this] { return machineId; }, "Debian GNU/Linux 12 (bookworm)",
                [](const std::string& key) { return "<" + key + ">"; }, output, trace});
        }
        return *m_comUtil;
    }

    struct UpdateResult {
        bool available;
        std::optional<std::string> text;
    };
    std::vector<UpdateResult> results;
    ComUtil::UpdateHandler recordResult() {
        return [this](bool available, std::optional<std::string> text) {
            results.push_back({available, std::move(text)});
        };
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ScriptedHttpClient http;
    ApplicationInfo application{"2.4", "com.brightfen.Paneforge", "Paneforge"};
    LocaleName locale{"de", "AT"};
    std::optional<std::string> machineId = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
    std::ostringstream output;
    TraceLog trace;

private:
    std::unique_ptr<ComUtil> m_comUtil;
};

TEST_F(ComUtilTest, FactsFallBackWhenTheEnvironmentHasNone) {
    application = {};
    locale = {};
    machineId.reset();
    EXPECT_EQ(comUtil().shortVersion(), "1.0");
    EXPECT_EQ(comUtil().localizedBundleIdentifier(), "com.brightfen.Paneforge");
    EXPECT_EQ(comUtil().localizedDisplayName(), "Paneforge");
    EXPECT_EQ(comUtil().currentRegionCode(), "unknown");
    EXPECT_EQ(comUtil().currentLanguageCode(), "en");
    EXPECT_EQ(comUtil().platformUUID(), std::nullopt);
    EXPECT_EQ(comUtil().currentToolsPageAddress(), "https://www.example.org/tools");
}

TEST_F(ComUtilTest, RegionIsLowerCasedAndOnlyCnPicksTheRegionalToolsPage) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"CN", "https://cn.example.org/tools"},  {"cn", "https://cn.example.org/tools"},
        {"Cn", "https://cn.example.org/tools"},  {"TW", "https://www.example.org/tools"},
        {"US", "https://www.example.org/tools"}, {std::nullopt, "https://www.example.org/tools"}};
    for (const auto& [region, page] : cases) {
        locale = {"zh", region};
        EXPECT_EQ(comUtil().currentToolsPageAddress(), page) << region.value_or("(none)");
    }
    locale = {"zh", "CN"};
    EXPECT_EQ(comUtil().currentRegionCode(), "cn");
    // The language is passed on as the locale gives it.
    locale = {"ZH", "CN"};
    EXPECT_EQ(comUtil().currentLanguageCode(), "ZH");
}

TEST_F(ComUtilTest, DownloadAddressIsTheWebSitesReleasePage) {
    Expected<std::string> address = comUtil().downloadAddress();
    ASSERT_TRUE(address);
    EXPECT_EQ(address.value(), "https://www.example.org/releases");
}

TEST_F(ComUtilTest, UpdateCheckSendsAppIdAndVersion) {
    application.shortVersion.reset();
    comUtil().checkUpdate(recordResult());
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, HttpMethod::get);
    EXPECT_EQ(http.requests[0].address, "https://api.example.org/homepage/version");
    EXPECT_EQ(http.requests[0].parameters,
              (FormParameters{{"appid", "0000000001"}, {"version", "1.0"}}));
    EXPECT_TRUE(results.empty()) << "the handler runs only when the reply arrives";
}

struct UpdateOutcomeCase {
    const char* name;
    std::optional<std::string> body; // none: the transport failed with "Connection refused"
    bool available;
    std::optional<std::string> text;
    std::string output;
};

class UpdateOutcome : public ComUtilTest, public testing::WithParamInterface<UpdateOutcomeCase> {};

TEST_P(UpdateOutcome, ReachesTheHandlerOnceWithTheTablesPair) {
    const UpdateOutcomeCase& c = GetParam();
    comUtil().checkUpdate(recordResult());
    if (c.body)
        http.answer(ServiceReply::parseBody(*c.body));
    else
        http.fail("Connection refused");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].available, c.available);
    EXPECT_EQ(results[0].text, c.text);
    EXPECT_EQ(output.str(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateOutcome,
    testing::Values(
        UpdateOutcomeCase{"NoConnection", std::nullopt, false, "<CheckUpdate.Msg.NetworkError>",
                          "\"Failed to Check update NetworkError: Connection refused\"\n"},
        UpdateOutcomeCase{"HtmlPage", "<html>502</html>", false, "<CheckUpdate.Msg.NetworkError>",
                          "\"Failed to Check update NetworkError: the reply body is not JSON\"\n"},
        UpdateOutcomeCase{"EmptyBody", "", false, "<CheckUpdate.Msg.NetworkError>",
                          "\"Failed to Check update NetworkError: the reply body is empty\"\n"},
        UpdateOutcomeCase{"Scalar", "7", false, "<CheckUpdate.Msg.NetworkError>", ""},
        UpdateOutcomeCase{"EmptyObject", "{}", false, "<CheckUpdate.Msg.NetworkError>", ""},
        UpdateOutcomeCase{"CodeNotInteger", "{\"code\":\"0\"}", false,
                          "<CheckUpdate.Msg.NetworkError>", ""},
        UpdateOutcomeCase{"CodeOne", "{\"code\":1}", false, "<CheckUpdate.Msg.AlreadyLatest>", ""},
        UpdateOutcomeCase{"NewVersion", "{\"code\":0,\"data\":{\"lastest_version\":\"2.0\"}}", true,
                          "2.0", ""},
        UpdateOutcomeCase{"NewVersionWithoutData", "{\"code\":0}", true, std::nullopt, ""},
        UpdateOutcomeCase{"DataNotAnObject", "{\"code\":0,\"data\":1}", true, std::nullopt, ""}),
    [](const testing::TestParamInfo<UpdateOutcomeCase>& info) { return info.param.name; });

TEST_F(ComUtilTest, LaunchReportSendsTheSevenFactsAsAPost) {
    comUtil().sendFirstInstallGAEvent();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, HttpMethod::post);
    EXPECT_EQ(http.requests[0].address, "https://report.example.org/api/app/launch");
    EXPECT_EQ(http.requests[0].parameters,
              (FormParameters{{"sku", "com.brightfen.Paneforge"},
                              {"appName", "Paneforge"},
                              {"countryCode", "at"},
                              {"languageCode", "de"},
                              {"appVersion", "2.4"},
                              {"deviceGuid", "6F9619FF-8B86-4011-B42D-00C04FC964FF"},
                              {"osVersion", "Debian GNU/Linux 12 (bookworm)"}}));
}

TEST_F(ComUtilTest, LaunchReportFallsBackToTheInstallationIdThenToNothing) {
    machineId.reset();
    locale = {};
    settings.setString(SettingsKeys::installationId, "0B1E2F3A-0000-4000-8000-00000000ABCD");
    comUtil().sendFirstInstallGAEvent();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].parameters.at("deviceGuid"), "0B1E2F3A-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(http.requests[0].parameters.at("countryCode"), "unknown");
    EXPECT_EQ(http.requests[0].parameters.at("languageCode"), "en");

    TemporaryFolder otherFolder;
    SettingsStore empty(otherFolder.path() / "settings.json", warnings);
    ComUtil bare(ComUtil::Dependencies{http,
                                       empty,
                                       testBuildSettings(),
                                       {},
                                       [] { return LocaleName{}; },
                                       [] { return std::optional<std::string>(); },
                                       "",
                                       {},
                                       output,
                                       trace});
    bare.sendFirstInstallGAEvent();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].parameters.at("deviceGuid"), "");
    EXPECT_EQ(http.requests[1].parameters.size(), 7u);
}

struct LaunchOutcomeCase {
    const char* name;
    std::optional<std::string> body; // none: the transport failed with "Host not found"
    std::string output;
    bool accepted;
};

class LaunchReportOutcome : public ComUtilTest,
                            public testing::WithParamInterface<LaunchOutcomeCase> {};

TEST_P(LaunchReportOutcome, LogsTheLineAndStoresTheFlagOnlyWhenAccepted) {
    const LaunchOutcomeCase& c = GetParam();
    comUtil().sendFirstInstallGAEvent();
    if (c.body)
        http.answer(ServiceReply::parseBody(*c.body));
    else
        http.fail("Host not found");
    EXPECT_EQ(output.str(), c.output);
    EXPECT_EQ(settings.boolForKey(SettingsKeys::hasSentFirstInstallReport), c.accepted);

    // What the next launch reads from disk.
    SettingsStore nextLaunch(settings.file(), warnings);
    EXPECT_EQ(nextLaunch.boolForKey(SettingsKeys::hasSentFirstInstallReport), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchReportOutcome,
    testing::Values(
        LaunchOutcomeCase{"Accepted", "{\"code\":0}", "\"sendFirstInstallGAEvent Succeed\"\n",
                          true},
        LaunchOutcomeCase{"Rejected", "{\"code\":2}", "\"sendFirstInstallGAEvent Failed\"\n",
                          false},
        LaunchOutcomeCase{"NotAnObject", "[0]", "\"sendFirstInstallGAEvent Failed\"\n", false},
        LaunchOutcomeCase{"EmptyObject", "{}", "\"sendFirstInstallGAEvent Failed\"\n", false},
        LaunchOutcomeCase{"NoConnection", std::nullopt,
                          "\"sendFirstInstallGAEvent Failed: Host not found\"\n", false},
        LaunchOutcomeCase{"EmptyBody", "",
                          "\"sendFirstInstallGAEvent Failed: the reply body is empty\"\n", false}),
    [](const testing::TestParamInfo<LaunchOutcomeCase>& info) { return info.param.name; });

TEST_F(ComUtilTest, NothingIsSentOnceTheReportWasAccepted) {
    comUtil().sendFirstInstallGAEvent();
    http.answerJson("{\"code\":0}");
    comUtil().sendFirstInstallGAEvent();
    EXPECT_EQ(http.requests.size(), 1u);

    SettingsStore nextLaunch(settings.file(), warnings);
    ComUtil next(ComUtil::Dependencies{http,
                                       nextLaunch,
                                       testBuildSettings(),
                                       {},
                                       [] { return LocaleName{}; },
                                       [] { return std::optional<std::string>(); },
                                       "",
                                       {},
                                       output,
                                       trace});
    next.sendFirstInstallGAEvent();
    EXPECT_EQ(http.requests.size(), 1u);
}

TEST_F(ComUtilTest, AReplyAfterDestructionIsDropped) {
    {
        ComUtil shortLived(ComUtil::Dependencies{http,
                                                 settings,
                                                 testBuildSettings(),
                                                 {},
                                                 [] { return LocaleName{}; },
                                                 [] { return std::optional<std::string>(); },
                                                 "",
                                                 {},
                                                 output,
                                                 trace});
        shortLived.checkUpdate(recordResult());
        shortLived.sendFirstInstallGAEvent();
    }
    http.fail("Connection refused");
    http.answerJson("{\"code\":0}");
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(output.str(), "");
    EXPECT_FALSE(settings.boolForKey(SettingsKeys::hasSentFirstInstallReport));
}

TEST(LocaleName, ParsesPosixLocaleNames) {
    struct Case {
        const char* name;
        std::optional<std::string> language;
        std::optional<std::string> region;
    };
    for (const Case& c : std::vector<Case>{{"zh_CN.UTF-8", "zh", "CN"},
                                           {"de_AT@euro", "de", "AT"},
                                           {"en_US", "en", "US"},
                                           {"fr", "fr", std::nullopt},
                                           {"es_419.UTF-8", "es", "419"},
                                           {"sr_RS.UTF-8@latin", "sr", "RS"},
                                           {"C", std::nullopt, std::nullopt},
                                           {"C.UTF-8", std::nullopt, std::nullopt},
                                           {"POSIX", std::nullopt, std::nullopt},
                                           {"", std::nullopt, std::nullopt},
                                           {"en_", "en", std::nullopt},
                                           {"en_USA", "en", std::nullopt}}) {
        const LocaleName locale = LocaleName::parse(c.name);
        EXPECT_EQ(locale.language, c.language) << c.name;
        EXPECT_EQ(locale.region, c.region) << c.name;
    }
}

TEST(LocaleName, TakesTheFirstOfLcAllLcMessagesAndLang) {
    std::map<std::string, std::string> environment{
        {"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LC_ALL", ""}};
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(LocaleName::fromEnvironment(lookup).region, "CN");
    environment["LC_ALL"] = "de_DE";
    EXPECT_EQ(LocaleName::fromEnvironment(lookup).region, "DE");
    environment.clear();
    EXPECT_EQ(LocaleName::fromEnvironment(lookup).language, std::nullopt);
}

TEST(BuildSettings, EnvironmentVariablesThatAreSetReplaceTheCompiledInValues) {
    std::map<std::string, std::string> environment{
        {"PANEFORGE_API_BASE_ADDRESS", "http://127.0.0.1:1/api"},
        {"PANEFORGE_USAGE_COLLECTOR_ADDRESS", ""},
        {"PANEFORGE_APPLICATION_SECRET", "from-the-environment"}};
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    const BuildSettings compiled = BuildSettings::compiledIn();
    const BuildSettings settings = BuildSettings::fromEnvironment(lookup);
    EXPECT_EQ(settings.apiBaseAddress, "http://127.0.0.1:1/api");
    EXPECT_EQ(settings.usageCollectorAddress, "");
    EXPECT_EQ(settings.reportBaseAddress, compiled.reportBaseAddress);
    EXPECT_EQ(settings.webBaseAddress, compiled.webBaseAddress);
    EXPECT_EQ(settings.toolsPageAddress, compiled.toolsPageAddress);
    EXPECT_EQ(settings.regionalToolsPageAddress, compiled.regionalToolsPageAddress);
    // The secret is a build setting only.
    EXPECT_EQ(settings.applicationSecret, compiled.applicationSecret);
    EXPECT_EQ(compiled.applicationSecret.size(), 36u);
}

} // namespace
