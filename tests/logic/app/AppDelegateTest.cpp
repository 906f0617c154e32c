// Start-up: the order of the steps, the installation id, and which onboarding window shows.
#include "logic/app/AppDelegate.h"
#include "logic/app/ApplicationState.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/RandomUuid.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Writes every step it sees into one shared log, so the test reads the order across parties.
class LoggingUsageReporter : public RecordingUsageReporter {
public:
    explicit LoggingUsageReporter(std::vector<std::string>& log)
        : m_log(log) {}
    void start(const std::string& secret) override {
        RecordingUsageReporter::start(secret);
        m_log.push_back("usage started");
    }
    void recordEvent(const std::string& name, const Properties& properties) override {
        RecordingUsageReporter::recordEvent(name, properties);
        m_log.push_back("event " + name);
    }

private:
    std::vector<std::string>& m_log;
};

class LoggedWindow : public AppWindow {
public:
    LoggedWindow(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name)) {}
    ~LoggedWindow() override { m_log.push_back(m_name + " closed"); }
    void present() override { m_log.push_back(m_name + " shown"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class LoggedWindows : public OnboardingWindows {
public:
    explicit LoggedWindows(std::vector<std::string>& log)
        : m_log(log) {}
    std::unique_ptr<AppWindow> makeAuthorizationGuide() override {
        return std::make_unique<LoggedWindow>(m_log, "guide");
    }
    std::unique_ptr<AppWindow> makeIntroduction() override {
        return std::make_unique<LoggedWindow>(m_log, "introduction");
    }

private:
    std::vector<std::string>& m_log;
};

class StartUp : public testing::Test {
protected:
    std::unique_ptr<AppDelegate> makeDelegate(bool canControl) {
        controlPossible = canControl;
        return std::make_unique<AppDelegate>(AppDelegate::Dependencies{
            *store, usage, notifications, state, windows, trace, [this] { return controlPossible; },
            std::string("de"), "secret-for-test", [this] { log.push_back("first-install report"); },
            [this] { log.push_back("update check"); }, [] { return makeRandomUuid(); }});
    }
    // A new process: the store is read back from its file.
    void restart() {
        store = std::make_unique<SettingsStore>(folder.path() / "settings.json", warnings);
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(folder.path() / "settings.json", warnings);
    std::vector<std::string> log;
    LoggingUsageReporter usage{log};
    NotificationCenter notifications;
    ApplicationState state;
    LoggedWindows windows{log};
    TraceLog trace;
    // What the window-control check answers now.
    bool controlPossible = false;
};

} // namespace

TEST_F(StartUp, RunsItsStepsInOrderAndAnnouncesTheCheckedPermission) {
    notifications.observe(NotificationCenter::kAuthorizedNotification, [this] {
        log.push_back(std::string("notified, granted ") +
                      (state.accessibilityGranted ? "yes" : "no"));
    });
    auto delegate = makeDelegate(true);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(log, (std::vector<std::string>{"usage started", "introduction shown",
                                             "notified, granted yes", "event App_Launch",
                                             "first-install report", "update check"}));
    EXPECT_TRUE(usage.applicationSecret == "secret-for-test");
    EXPECT_EQ(usage.countryCode, "de");
}

TEST_F(StartUp, WithoutWindowControlShowsTheGuideAndLeavesTheFirstLaunchFlagAlone) {
    int notified = 0;
    notifications.observe(NotificationCenter::kAuthorizedNotification, [&] { ++notified; });
    auto delegate = makeDelegate(false);
    delegate->setupApplication();
    EXPECT_FALSE(state.accessibilityGranted);
    EXPECT_EQ(notified, 1);
    EXPECT_NE(delegate->authorizedWindow(), nullptr);
    EXPECT_EQ(delegate->introductionWindow(), nullptr);
    EXPECT_EQ(store->valueForKey(SettingsKeys::firstLaunch.name), std::nullopt);
    EXPECT_EQ(std::count(log.begin(), log.end(), "guide shown"), 1);
}

TEST_F(StartUp, IntroductionShowsOnceAcrossLaunchesAndOnlyOnceControlIsPossible) {
    makeDelegate(false)->setupApplication();
    restart();
    makeDelegate(true)->setupApplication();
    restart();
    makeDelegate(true)->setupApplication();
    EXPECT_EQ(std::count(log.begin(), log.end(), "introduction shown"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "guide shown"), 1);
    EXPECT_TRUE(store->boolForKey(SettingsKeys::firstLaunch));
}

TEST_F(StartUp, ControlThatBeginsLaterShowsTheIntroductionOnceOnAFirstLaunch) {
    std::vector<bool> announced;
    notifications.observe(NotificationCenter::kAuthorizedNotification,
                          [&] { announced.push_back(state.accessibilityGranted); });
    auto delegate = makeDelegate(false);
    delegate->setupApplication();
    ASSERT_NE(delegate->authorizedWindow(), nullptr);
    EXPECT_EQ(delegate->introductionWindow(), nullptr);

    controlPossible = true;
    delegate->windowControlMayHaveChanged();
    EXPECT_TRUE(state.accessibilityGranted);
    EXPECT_EQ(delegate->authorizedWindow(), nullptr) << "the guide closes";
    EXPECT_NE(delegate->introductionWindow(), nullptr) << "first launch with control";
    EXPECT_TRUE(store->boolForKey(SettingsKeys::firstLaunch));
    EXPECT_EQ(announced, (std::vector<bool>{false, true}));

    // The agent saying hello again (the shell restarted) changes nothing.
    delegate->windowControlMayHaveChanged();
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "introduction shown"), 1);
}

TEST_F(StartUp, InstallationIdIsCreatedOnceFlushedAndUsedAsTheUserId) {
    makeDelegate(true)->setupApplication();
    const auto first = store->stringForKey(SettingsKeys::installationId);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(isUpperCaseUuid(*first)) << *first;
    EXPECT_EQ(usage.userId, first);
    // Flushed at once: a store that reads the file without a further flush sees it.
    SettingsStore reread(folder.path() / "settings.json", warnings);
    EXPECT_EQ(reread.stringForKey(SettingsKeys::installationId), first);

    restart();
    makeDelegate(true)->setupApplication();
    EXPECT_EQ(store->stringForKey(SettingsKeys::installationId), first);
    EXPECT_EQ(usage.userId, first);
}

TEST_F(StartUp, GoesOnWhenTheServicesAreNotWired) {
    AppDelegate delegate(AppDelegate::Dependencies{*store,
                                                   usage,
                                                   notifications,
                                                   state,
                                                   windows,
                                                   trace,
                                                   [] { return true; },
                                                   std::nullopt,
                                                   "s",
                                                   {},
                                                   {},
                                                   {}});
    delegate.setupApplication();
    EXPECT_EQ(usage.countryCode, std::nullopt);
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST(RandomUuid, IsVersionFourUpperCaseAndDifferentEachTime) {
    const std::string a = makeRandomUuid();
    const std::string b = makeRandomUuid();
    EXPECT_TRUE(isUpperCaseUuid(a)) << a;
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(std::string("89AB").find(a[19]), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileBeingNotified) {
    NotificationCenter center;
    int calls = 0;
    NotificationCenter::ObserverId self = 0;
    self = center.observe("n", [&] {
        ++calls;
        center.removeObserver(self);
    });
    center.observe("other", [&] { calls += 100; });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, 1);
}

TEST_F(StartUp, AWindowManagerStartingLaterClosesTheGuideAndEnablesPlacements) {
    // An autostart entry ran Paneforge before the window manager.
    int notified = 0;
    notifications.observe(NotificationCenter::kAuthorizedNotification, [&] { ++notified; });
    auto delegate = makeDelegate(false);
    delegate->setupApplication();
    ASSERT_NE(delegate->authorizedWindow(), nullptr);

    // Something changed but control is still impossible: nothing happens.
    delegate->windowControlMayHaveChanged();
    EXPECT_NE(delegate->authorizedWindow(), nullptr);
    EXPECT_EQ(notified, 1);

    controlPossible = true;
    delegate->windowControlMayHaveChanged();
    EXPECT_TRUE(state.accessibilityGranted);
    EXPECT_EQ(delegate->authorizedWindow(), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "guide closed"), 1);
    EXPECT_EQ(notified, 2) << "the menu enables its placement items from the notification";

    // Once granted, further changes are not announced again.
    delegate->windowControlMayHaveChanged();
    EXPECT_EQ(notified, 2);
}
