// What the user sees of an update check at start-up and from the menu.
#include "logic/services/UpdatePrompts.h"

#include "FakeAlerts.h"
#include "RecordingBrowser.h"
#include "RecordingUsageReporter.h"
#include "ScriptedHttpClient.h"
#include "TemporaryFolder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The release page, where the Debian packages are: never a disk image of another system.
constexpr const char* kDownload = "https://www.example.org/releases";

class UpdatePromptsTest : public testing::Test {
protected:
    BuildSettings build() const {
        BuildSettings settings;
        settings.apiBaseAddress = "https://api.example.org";
        settings.webBaseAddress = webBase;
        return settings;
    }
    UpdatePrompts& prompts() {
        if (!m_prompts) {
            ApplicationInfo application;
            application.shortVersion = "1.0";
            m_comUtil = std::make_unique<ComUtil>(ComUtil::Dependencies{
                http, settings, build(), application, [] { return LocaleName{}; },
                [] { return std::optional<std::string>(); }, "", localize, output, trace});
            m_prompts = std::make_unique<UpdatePrompts>(UpdatePrompts::Dependencies{
                *m_comUtil, settings, usage, alerts, browser, localize, trace});
        }
        return *m_prompts;
    }

    std::string webBase = "https://www.example.org";
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ScriptedHttpClient http;
    RecordingUsageReporter usage;
    FakeAlerts alerts;
    RecordingBrowser browser;
    TextLookup localize = [](const std::string& key) { return "<" + key + ">"; };
    std::ostringstream output;
    std::ostringstream traced;
    TraceLog trace{traced};

private:
    std::unique_ptr<ComUtil> m_comUtil;
    std::unique_ptr<UpdatePrompts> m_prompts;
};

using Event = RecordingUsageReporter::Event;

TEST_F(UpdatePromptsTest, StartupStaysSilentUnlessAVersionIsOffered) {
    prompts().announceNewVersion(false, "<CheckUpdate.Msg.NetworkError>");
    prompts().announceNewVersion(false, "<CheckUpdate.Msg.AlreadyLatest>");
    prompts().announceNewVersion(true, std::nullopt);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_TRUE(usage.events.empty());
}

TEST_F(UpdatePromptsTest, OkRecordsTheUpgradeThenOpensTheDownloadPage) {
    alerts.answers = {0};
    prompts().announceNewVersion(true, "2.0");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "2.0: <CheckUpdate.Msg.NewVersion>");
    EXPECT_EQ(alerts.shown[0].buttons,
              (std::vector<std::string>{"OK", "<CheckUpdate.Msg.IgnoreCurrent>"}));
    EXPECT_EQ(usage.events, (std::vector<Event>{{"Upgrade_Action", {{"action", "upgrade"}}}}));
    EXPECT_EQ(browser.opened, (std::vector<std::string>{kDownload}));
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), std::nullopt);
}

TEST_F(UpdatePromptsTest, IgnoreStoresTheVersionAndALaterVersionIsAnnouncedAgain) {
    alerts.answers = {1};
    prompts().announceNewVersion(true, "2.0");
    EXPECT_EQ(usage.events, (std::vector<Event>{{"Upgrade_Action", {{"action", "ignore"}}}}));
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), "2.0");
    EXPECT_TRUE(browser.opened.empty());

    prompts().announceNewVersion(true, "2.0");
    EXPECT_EQ(alerts.shown.size(), 1u) << "an ignored version is not announced again";

    // The comparison is exact: a different letter case is another version.
    alerts.answers = {1, 1};
    prompts().announceNewVersion(true, "2.0-RC");
    prompts().announceNewVersion(true, "2.0-rc");
    EXPECT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), "2.0-rc");
}

TEST_F(UpdatePromptsTest, AnAlertClosedWithoutAChoiceDoesNothing) {
    alerts.answers = {std::nullopt};
    prompts().announceNewVersion(true, "2.0");
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(usage.events.empty());
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), std::nullopt);
}

TEST_F(UpdatePromptsTest, MenuOpensTheDownloadPageAtOnceWhenAVersionExists) {
    settings.setString(SettingsKeys::ignoreVersion, "2.0");
    prompts().reportUpdateResult(true, "2.0");
    prompts().reportUpdateResult(true, std::nullopt);
    EXPECT_EQ(browser.opened, (std::vector<std::string>{kDownload, kDownload}));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(usage.events.empty());
}

TEST_F(UpdatePromptsTest, MenuShowsTheMessageOrErrorWithOneOkButton) {
    prompts().reportUpdateResult(false, "<CheckUpdate.Msg.AlreadyLatest>");
    prompts().reportUpdateResult(false, std::nullopt);
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].message, "<CheckUpdate.Msg.AlreadyLatest>");
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(alerts.shown[1].message, "Error");
    EXPECT_TRUE(browser.opened.empty());
}

TEST_F(UpdatePromptsTest, ASecondUpdateAlertWaitsNotWhileTheFirstIsOpen) {
    // The alert does not hold the menu, so a check from it can answer while the first is open.
    alerts.whileShown = [this] {
        prompts().reportUpdateResult(false, "<CheckUpdate.Msg.AlreadyLatest>");
    };
    alerts.answers = {1};
    prompts().announceNewVersion(true, std::string("2.0"));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(settings.stringForKey(SettingsKeys::ignoreVersion), "2.0");
    EXPECT_NE(traced.str().find("update alert not shown: another is still open"),
              std::string::npos);

    prompts().reportUpdateResult(false, "<CheckUpdate.Msg.AlreadyLatest>");
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(UpdatePromptsTest, ADownloadAddressThatCannotBeFormedIsNotOpened) {
    webBase = "ftp://www.example.org";
    alerts.answers = {0};
    prompts().announceNewVersion(true, "2.0");
    prompts().reportUpdateResult(true, "2.0");
    EXPECT_TRUE(browser.opened.empty());
    // The event was recorded before the address was looked at.
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST_F(UpdatePromptsTest, StartupAndMenuChecksGoToTheirOwnHandlers) {
    settings.setString(SettingsKeys::ignoreVersion, "2.0");
    prompts().checkAtStartup();
    prompts().checkFromMenu();
    ASSERT_EQ(http.requests.size(), 2u);
    const std::string newVersion = "{\"code\":0,\"data\":{\"lastest_version\":\"2.0\"}}";
    http.answerJson(newVersion); // start-up: ignored version, nothing shown
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(browser.opened.empty());
    http.answerJson(newVersion); // menu: opens the page regardless
    EXPECT_EQ(browser.opened, (std::vector<std::string>{kDownload}));

    prompts().checkAtStartup();
    prompts().checkFromMenu();
    http.answerJson("{\"code\":1}");
    http.answerJson("{\"code\":1}");
    ASSERT_EQ(alerts.shown.size(), 1u) << "only the menu reports that nothing is newer";
    EXPECT_EQ(alerts.shown[0].message, "<CheckUpdate.Msg.AlreadyLatest>");

    prompts().checkAtStartup();
    prompts().checkFromMenu();
    http.fail("Network unreachable");
    http.fail("Network unreachable");
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].message, "<CheckUpdate.Msg.NetworkError>");
    EXPECT_EQ(output.str(), "\"Failed to Check update NetworkError: Network unreachable\"\n"
                            "\"Failed to Check update NetworkError: Network unreachable\"\n");
}

} // namespace
