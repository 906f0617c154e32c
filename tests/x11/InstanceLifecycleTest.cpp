// Paneforge's life as a process on a real desktop: one instance however it is started, settings
// written without a flush saved whichever way it ends, its command line, and the zone keys.
#include "RigDesktop.h"
#include "TemporaryFolder.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/support/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Written by the status menu at every start and, by design, not flushed: what a quit must save
// (as it must "Ignore this version").
constexpr const char* kUnflushedKey = "\"NSStatusItem Preferred Position Item-0\": 300";
// Written by the update alert's "Skip This Version", not flushed either.
constexpr const char* kSkippedVersion = "\"ignoreVersion\": \"2.0\"";

// Not a first launch, an installation id, nothing taken told about yet, and the flags the
// preferences write down when they find them missing: nothing of Paneforge's own flushes the
// settings at start or when its preferences open.
constexpr const char* kSettings = R"({"PFFirstLaunch": true, "PFTakenShortcutsNoticed": "",
 "UUID": "5B0E1F3A-8C1D-4E2B-9A7F-0C6D2E4B1A93", "PFDisplayOverlayWindow": true,
 "PFAutoCenterWindow": true, "PFRestoreSizeOnDragAway": true, "PFSnapBackIntoZones": true})";
// A first launch: the introduction opens (and flushes the settings as it does).
constexpr const char* kFirstLaunchSettings = R"({"PFTakenShortcutsNoticed": "",
 "UUID": "5B0E1F3A-8C1D-4E2B-9A7F-0C6D2E4B1A93"})";

// A closed port: a service there never answers.
constexpr const char* kUnreachable = "http://127.0.0.1:9/";

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class InstanceLifecycle : public testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"config/com.brightfen.Paneforge", "state", "run"})
            std::filesystem::create_directories(home.path() / sub);
        std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
        std::ofstream(settingsFile()) << kSettings;
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() / "run").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        setenv("LANGUAGE", "en", 1);
        // The services are out of reach (a closed port): start-up goes on without them.
        for (const char* variable : {"PANEFORGE_API_BASE_ADDRESS", "PANEFORGE_REPORT_BASE_ADDRESS"})
            setenv(variable, kUnreachable, 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
    }
    // A test may put stand-ins for desktop tools first on the path.
    void TearDown() override { setenv("PATH", originalPath.c_str(), 1); }

    std::filesystem::path settingsFile() const {
        return home.path() / "config/com.brightfen.Paneforge/settings.json";
    }
    int paneforge(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{PANEFORGE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return rig.run(argv);
    }
    std::string paneforgeOutput(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{PANEFORGE_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return rig.capture(argv);
    }
    // Started, and answering on its socket.
    pid_t start() {
        const pid_t pid = rig.spawn({PANEFORGE_BINARY});
        EXPECT_TRUE(rig.waitUntil([&] { return paneforge({"--shortcuts"}) == 0; }));
        return pid;
    }
    // The services' stand-in on 127.0.0.1; its address, to which a scenario is appended.
    std::string startServices() {
        const auto portFile = home.path() / "service.port";
        rig.spawn({"/bin/sh", "-c", "exec /usr/bin/python3 \"$0\" \"$1\" > \"$2\"",
                   PANEFORGE_SERVICE_SERVER_SCRIPT, requestsFile().string(), portFile.string()});
        std::string port;
        EXPECT_TRUE(rig.waitUntil([&] {
            std::ifstream in(portFile);
            return static_cast<bool>(std::getline(in, port)) && !port.empty();
        }));
        return "http://127.0.0.1:" + port;
    }
    std::filesystem::path requestsFile() const { return home.path() / "requests.jsonl"; }
    // The first visible window whose name matches, or empty.
    std::string visibleWindow(const std::string& name) {
        const std::string ids = rig.capture({"xdotool", "search", "--onlyvisible", "--name", name});
        return ids.substr(0, ids.find('\n'));
    }
    // Presses "Skip This Version" on the update alert: the default "OK" has the focus, the skip
    // button is the next one.
    void skipOfferedVersion() {
        ASSERT_TRUE(rig.waitUntil([&] { return !visibleWindow(kUpdateAlert).empty(); }))
            << "no new version offered";
        const std::string offer = visibleWindow(kUpdateAlert);
        rig.run({"xdotool", "windowactivate", "--sync", offer});
        rig.run({"xdotool", "key", "--window", offer, "Tab", "space"});
        ASSERT_TRUE(rig.waitUntil([&] { return visibleWindow(kUpdateAlert).empty(); }))
            << "the offer stayed open";
    }

    static constexpr const char* kUpdateAlert = "^Paneforge$";

    TemporaryFolder home;
    RigDesktop rig;
    const std::string originalPath = std::getenv("PATH");
};

} // namespace

TEST_F(InstanceLifecycle, TwoStartsAtOnceLeaveOnePaneforgeHoldingEveryShortcut) {
    const pid_t first = rig.spawn({PANEFORGE_BINARY});
    const pid_t second = rig.spawn({PANEFORGE_BINARY});
    // One of them hands over to the other and ends with status 0.
    std::optional<int> ended;
    pid_t survivor = 0;
    ASSERT_TRUE(rig.waitUntil(
        [&] {
            for (pid_t pid : {first, second}) {
                if (auto status = rig.waitForExit(pid, std::chrono::milliseconds(1))) {
                    ended = status;
                    survivor = pid == first ? second : first;
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(WIFEXITED(*ended));
    EXPECT_EQ(WEXITSTATUS(*ended), 0);
    EXPECT_FALSE(rig.waitForExit(survivor, std::chrono::milliseconds(500)));

    // The survivor answers, and every one of its grabs is in force: no second Paneforge ever
    // held any of them.
    const std::string shortcuts = paneforgeOutput({"--shortcuts"});
    std::istringstream lines(shortcuts);
    int active = 0;
    for (std::string line; std::getline(lines, line);)
        active += line.find("\tactive") != std::string::npos ? 1 : 0;
    // The fourteen placements and zones 1 to 9 have defaults.
    EXPECT_EQ(active, 14 + 9) << shortcuts;
}

// A logout (SIGHUP), a service manager (SIGTERM) or Ctrl+C ends Paneforge whatever window it
// has open, modal or not: at once, as a clean end, with what was written without a flush saved,
// and nothing the window offered done on the way out (the update alert's "OK" opens a page).
TEST_F(InstanceLifecycle, EveryTerminationSignalEndsPaneforgeWhateverWindowIsOpen) {
    struct OpenWindow {
        const char* name;
        // The window's name when it is open; none for no window.
        const char* title = nullptr;
        const char* settings = kSettings;
        bool windowManager = true;
        bool offersNewVersion = false;
        // The version offered is skipped before the signal: a setting written without a flush
        // while the window stays open.
        bool skipsTheOffer = false;
        // A second start opens the first one's preferences.
        bool startsAgain = false;
        // Not in the file before the signal, and in it after.
        const char* pending = kUnflushedKey;
    };
    const OpenWindow windows[] = {
        {.name = "no window"},
        {.name = "the update alert", .title = kUpdateAlert, .offersNewVersion = true},
        {.name = "the preferences", .title = "^Paneforge Preferences$", .startsAgain = true},
        {.name = "the guide",
         .title = "^Paneforge cannot control windows here$",
         .windowManager = false},
        {.name = "the introduction",
         .title = "^Welcome to Paneforge$",
         .settings = kFirstLaunchSettings,
         .offersNewVersion = true,
         .skipsTheOffer = true,
         .pending = kSkippedVersion},
    };

    // "code0" answers every update check with version 2.0 available.
    const std::string newVersionOffered = startServices() + "/code0";
    // Paneforge hands addresses to xdg-open: this one only writes them down.
    const auto tools = home.path() / "bin";
    const auto opened = home.path() / "opened-addresses";
    std::filesystem::create_directories(tools);
    std::ofstream(tools / "xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
    std::filesystem::permissions(tools / "xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (tools.string() + ":" + originalPath).c_str(), 1);

    for (const OpenWindow& window : windows) {
        if (!window.windowManager)
            rig.stopWindowManager();
        setenv("PANEFORGE_API_BASE_ADDRESS",
               window.offersNewVersion ? newVersionOffered.c_str() : kUnreachable, 1);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(window.name) + ", " + strsignal(signal));
            std::ofstream(settingsFile()) << window.settings;
            std::filesystem::remove(opened);
            const pid_t pid = start();
            if (window.skipsTheOffer) {
                ASSERT_NO_FATAL_FAILURE(skipOfferedVersion());
            }
            if (window.startsAgain) {
                EXPECT_EQ(paneforge({}), 0);
            }
            if (window.title) {
                ASSERT_TRUE(rig.waitUntil([&] { return !visibleWindow(window.title).empty(); }))
                    << "the window did not open";
            }
            ASSERT_EQ(contents(settingsFile()).find(window.pending), std::string::npos)
                << "saved before the signal";

            const auto signalled = std::chrono::steady_clock::now();
            ::kill(pid, signal);
            // Generous: the end takes a fraction of a second on an idle machine.
            const auto status = rig.waitForExit(pid, std::chrono::seconds(5));
            if (!status) {
                ADD_FAILURE() << "still running 5 s after the signal";
                ::kill(pid, SIGKILL);
                rig.waitForExit(pid);
                continue;
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - signalled;
            std::cout << "signal to exit, " << window.name << ", " << strsignal(signal) << ": "
                      << took.count() << " s" << std::endl;
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "wait status " << *status;
            EXPECT_NE(contents(settingsFile()).find(window.pending), std::string::npos)
                << contents(settingsFile());
            EXPECT_FALSE(std::filesystem::exists(opened)) << "opened " << contents(opened);
        }
        if (!window.windowManager)
            rig.startWindowManager();
    }
}

// The update service offers a newer version; the user skips it and logs out (SIGTERM) at once.
// The next start does not ask again.
TEST_F(InstanceLifecycle, ASkippedVersionSurvivesTheEndAndIsNotOfferedAgain) {
    // "code0" answers every request with version 2.0 available.
    const std::string service = startServices() + "/code0";
    setenv("PANEFORGE_API_BASE_ADDRESS", service.c_str(), 1);
    setenv("PANEFORGE_REPORT_BASE_ADDRESS", service.c_str(), 1);

    const pid_t first = start();
    ASSERT_NO_FATAL_FAILURE(skipOfferedVersion());
    ::kill(first, SIGTERM);
    ASSERT_TRUE(rig.waitForExit(first));
    EXPECT_NE(contents(settingsFile()).find(kSkippedVersion), std::string::npos)
        << contents(settingsFile());

    auto updateChecks = [&] {
        std::ifstream in(requestsFile());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find("\"GET\"") != std::string::npos ? 1 : 0;
        return count;
    };
    const int checksBefore = updateChecks();
    const pid_t second = start();
    ASSERT_TRUE(rig.waitUntil([&] { return updateChecks() > checksBefore; }));
    rig.waitUntil([&] { return !visibleWindow(kUpdateAlert).empty(); }, std::chrono::seconds(3));
    EXPECT_TRUE(visibleWindow(kUpdateAlert).empty()) << "the skipped version was offered again";
    ::kill(second, SIGTERM);
    rig.waitForExit(second);
}

TEST_F(InstanceLifecycle, ALostDisplaySavesWhatWasNotFlushedBeforeLeaving) {
    const pid_t pid = start();
    rig.killServer();
    const auto status = rig.waitForExit(pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(contents(settingsFile()).find(kUnflushedKey), std::string::npos);
}

TEST_F(InstanceLifecycle, CommandLinePlacesTheActiveWindowAndSaysWhenItCannot) {
    EXPECT_EQ(paneforge({"--place", "left"}), 1) << "no Paneforge runs yet";
    EXPECT_EQ(paneforge({"--place", "Left"}), 2);
    EXPECT_NE(rig.capture({"/bin/sh", "-c", "exec \"$0\" --place sideways 2>&1", PANEFORGE_BINARY})
                  .find("middle1_3"),
              std::string::npos)
        << "the valid targets are listed";

    start();
    const xcb_window_t logo = rig.spawnLogo("300x200+600+400");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.activeWindow() == logo; }));
    const RootRect monitor = rig.monitors().front();
    struct Case {
        const char* target;
        RootRect frame;
    };
    for (const Case& c :
         {Case{"left", {0, 0, monitor.width / 2, monitor.height}},
          Case{"bottomRight",
               {monitor.width / 2, monitor.height / 2, monitor.width / 2, monitor.height / 2}}}) {
        // Done when the command returns: no waiting for the window afterwards.
        EXPECT_EQ(paneforge({"--place", c.target}), 0) << c.target;
        EXPECT_EQ(rig.outerFrame(logo), c.frame) << c.target;
    }
    EXPECT_EQ(paneforge({"--place", "tileAll"}), 0);
}

// With no Paneforge running, --edit-layouts starts one that opens its layout manager; asked
// again, that Paneforge raises the same window, and shows it again once it was closed (Qt makes
// a new X window for it then).
TEST_F(InstanceLifecycle, EditLayoutsOpensTheLayoutManagerOfTheRunningPaneforgeOrOfOneItStarts) {
    constexpr const char* kManager = "^Zone Layouts$";
    const pid_t started = rig.spawn({PANEFORGE_BINARY, "--edit-layouts"});
    ASSERT_TRUE(rig.waitUntil([&] { return !visibleWindow(kManager).empty(); }));
    EXPECT_EQ(paneforge({"--shortcuts"}), 0) << "the start became the running Paneforge";
    const std::string window = visibleWindow(kManager);

    // The keyboard alone, by real key presses: Enter picks the monitor (the focus starts there),
    // Tab goes to the thumbnails at its layout (Classic), two steps right is Columns 3, Enter.
    rig.run({"xdotool", "windowactivate", "--sync", window});
    rig.run({"xdotool", "key", "--delay", "50", "Return", "Tab", "Right", "Right", "Return"});
    EXPECT_TRUE(rig.waitUntil([&] {
        return paneforgeOutput({"--layouts"}).find("\tColumns 3\n") != std::string::npos;
    })) << paneforgeOutput({"--layouts"});

    EXPECT_EQ(paneforge({"--edit-layouts"}), 0);
    EXPECT_EQ(rig.capture({"xdotool", "search", "--onlyvisible", "--name", kManager}),
              window + "\n");
    rig.run({"wmctrl", "-c", "Zone Layouts"});
    ASSERT_TRUE(rig.waitUntil([&] { return visibleWindow(kManager).empty(); }));
    EXPECT_EQ(paneforge({"--edit-layouts"}), 0);
    EXPECT_TRUE(rig.waitUntil([&] { return !visibleWindow(kManager).empty(); }));
    const std::string shown =
        rig.capture({"xdotool", "search", "--onlyvisible", "--name", kManager});
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_EQ(::kill(started, 0), 0) << "still the one Paneforge";
}

TEST_F(InstanceLifecycle, CommandLinePutsTheActiveWindowOnAZoneOfItsMonitorsLayout) {
    // Three columns for the rig's monitor, as the preferences would store them (the monitor is
    // known by its connector; Xvfb gives no EDID).
    std::ofstream(settingsFile().parent_path() / "layouts.json")
        << R"({"version": 1, "layouts": [], "perWorkspace": false, "monitors": [)"
           R"({"connector": "MAIN", "make": "", "model": "", "serial": "",)"
           R"( "layout": "Columns 3"}]})";
    EXPECT_EQ(paneforge({"--place", "zone:x"}), 2) << "not a zone's name";
    start();
    const xcb_window_t logo = rig.spawnLogo("300x200+600+400");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.activeWindow() == logo; }));
    const RootRect monitor = rig.monitors().front();
    const int column = monitor.width / 3;
    struct Case {
        const char* target;
        RootRect frame;
    };
    for (const Case& c : {Case{"zone:2", {column, 0, column, monitor.height}},
                          Case{"zone:left", {0, 0, column, monitor.height}},
                          Case{"zone:right", {column, 0, column, monitor.height}},
                          Case{"zone:3", {2 * column, 0, column, monitor.height}}}) {
        EXPECT_EQ(paneforge({"--place", c.target}), 0) << c.target;
        EXPECT_EQ(rig.outerFrame(logo), c.frame) << c.target;
    }
    const std::string refused = rig.capture(
        {"/bin/sh", "-c", "\"$0\" --place zone:4 2>&1; echo \"status $?\"", PANEFORGE_BINARY});
    EXPECT_NE(refused.find("has zones 1 to 3"), std::string::npos) << refused;
    EXPECT_NE(refused.find("status 1"), std::string::npos) << refused;
    EXPECT_EQ(rig.outerFrame(logo), (RootRect{2 * column, 0, column, monitor.height}))
        << "a zone the layout does not have moves nothing";
}

TEST_F(InstanceLifecycle, ALayoutImportedFromAFancyZonesFileIsAssignedListedUsedAndExported) {
    const std::filesystem::path fancyZones = home.path() / "custom-layouts.json";
    std::ofstream(fancyZones) << R"({"custom-layouts": [)"
                                 R"({"uuid": "{5B1D6A12-0000-4000-8000-000000000001}",)"
                                 R"( "name": "Three columns", "type": "grid", "info": {)"
                                 R"("rows": 1, "columns": 3, "rows-percentage": [10000],)"
                                 R"( "columns-percentage": [3333, 3333, 3334],)"
                                 R"( "cell-child-map": [[0, 1, 2]], "show-spacing": true,)"
                                 R"( "spacing": 16, "sensitivity-radius": 20}},)"
                                 R"({"name": "Broken", "type": "grid", "info": {"rows": 1}}]})";
    start();
    const xcb_window_t logo = rig.spawnLogo("300x200+600+400");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.activeWindow() == logo; }));

    // The sound layout comes in; the broken one is named with its fault.
    const std::string imported = paneforgeOutput({"--import-layouts", fancyZones.string()});
    EXPECT_NE(imported.find("imported\tThree columns"), std::string::npos) << imported;
    EXPECT_NE(imported.find("Broken"), std::string::npos) << imported;

    const std::string unknown = rig.capture(
        {"/bin/sh", "-c", "\"$0\" --layout Nope 2>&1; echo \"status $?\"", PANEFORGE_BINARY});
    EXPECT_NE(unknown.find("status 2"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("\tThree columns\town\t3"), std::string::npos)
        << "the layouts are listed: " << unknown;

    EXPECT_EQ(paneforge({"--layout", "Three columns"}), 0);
    const std::string listed = paneforgeOutput({"--layouts"});
    EXPECT_NE(listed.find("monitor\tMAIN\t\tThree columns"), std::string::npos) << listed;
    EXPECT_NE(listed.find("layout\t1\tClassic\tbuilt-in\t0"), std::string::npos) << listed;

    const RootRect monitor = rig.monitors().front();
    EXPECT_EQ(paneforge({"--place", "zone:2"}), 0);
    const std::optional<RootRect> middle = rig.outerFrame(logo);
    ASSERT_TRUE(middle.has_value());
    // The file's columns are 33.33 %, 33.33 % and 33.34 % wide.
    EXPECT_NEAR(middle->x, monitor.width / 3, 1);
    EXPECT_NEAR(middle->width, monitor.width / 3, 1);
    EXPECT_EQ(middle->height, monitor.height);

    const std::filesystem::path exported = home.path() / "exported.json";
    EXPECT_EQ(paneforge({"--export-layouts", exported.string(), "--format", "kzones"}), 0);
    const std::string written = contents(exported);
    EXPECT_NE(written.find("Three columns"), std::string::npos) << written;
    EXPECT_NE(written.find("\"zones\""), std::string::npos) << written;
}

TEST_F(InstanceLifecycle, AWindowOnAZoneGoesBackWhenItsMonitorReturns) {
    rig.setLayout("side");
    std::ofstream(settingsFile().parent_path() / "layouts.json")
        << R"({"version": 1, "layouts": [], "perWorkspace": false, "monitors": [)"
           R"({"connector": "RIGHT", "make": "", "model": "", "serial": "",)"
           R"( "layout": "Columns 3"}]})";
    start();
    const xcb_window_t logo = rig.spawnLogo("300x200+2100+300");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.activeWindow() == logo; }));
    ASSERT_EQ(paneforge({"--place", "zone:2"}), 0);
    const RootRect zoned{1920 + 640, 0, 640, 1080};
    ASSERT_EQ(rig.outerFrame(logo), zoned);

    // The right monitor goes away, and its window is moved onto the one left, as a desktop
    // does; when the monitor comes back, the window goes back to its zone.
    rig.setLayout("single");
    rig.run({"xdotool", "windowmove", "--sync", std::to_string(logo), "100", "100"});
    ASSERT_TRUE(rig.waitUntil([&] {
        const auto frame = rig.outerFrame(logo);
        return frame && frame->x < 1920;
    }));
    rig.setLayout("side");
    EXPECT_TRUE(rig.waitUntil([&] { return rig.outerFrame(logo) == zoned; }))
        << "the window stayed where the desktop put it";
    rig.setLayout("single");
}

TEST_F(InstanceLifecycle, AShortcutEditedByHandIsGrabbedWhileRunning) {
    start();
    const xcb_window_t logo = rig.spawnLogo("300x200+600+400");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    // As an editor saves: a new file renamed over the old one. Ctrl+Alt+H for the left half, and
    // Ctrl+Alt+Super+J for the next monitor, which has no default.
    const std::string edited = std::string(kSettings).substr(0, std::string(kSettings).rfind('}')) +
                               ", \"left\": {\"base64\": \"" +
                               Base64::encode(Shortcut(4, 0xC0000).archived()) +
                               "\"}, \"nextScreen\": {\"base64\": \"" +
                               Base64::encode(Shortcut(38, 0x1C0000).archived()) + "\"}}";
    const auto temporary = settingsFile().string() + ".edit";
    std::ofstream(temporary) << edited;
    std::filesystem::rename(temporary, settingsFile());

    EXPECT_TRUE(rig.waitUntil([&] {
        return paneforgeOutput({"--shortcuts"}).find("left\tCtrl+Alt+H\tactive") !=
               std::string::npos;
    })) << paneforgeOutput({"--shortcuts"});
    EXPECT_NE(paneforgeOutput({"--shortcuts"}).find("nextScreen\tCtrl+Alt+Super+J\tactive"),
              std::string::npos)
        << paneforgeOutput({"--shortcuts"});
    const auto before = rig.outerFrame(logo);
    rig.run({"xdotool", "key", "ctrl+alt+h"});
    EXPECT_TRUE(rig.waitUntil([&] { return rig.outerFrame(logo) != before; }));
    // Its own later writes are not edits, and keep the hand-made value.
    EXPECT_NE(contents(settingsFile()).find(Base64::encode(Shortcut(4, 0xC0000).archived())),
              std::string::npos);
}

TEST_F(InstanceLifecycle, TheZoneKeysPlaceOnAZoneAndTheLayoutKeysSwitchTheMonitorsLayout) {
    // Three columns with a 12 px gap; "Next Layout" recorded as Ctrl+Alt+Super+N (the recorder
    // stores what the file holds here).
    std::ofstream(settingsFile()) << std::string(kSettings).substr(
                                         0, std::string(kSettings).rfind('}'))
                                  << ", \"PFWindowGap\": 12, \"nextLayout\": {\"base64\": \""
                                  << Base64::encode(Shortcut(45, 0x1C0000).archived()) << "\"}}";
    std::ofstream(settingsFile().parent_path() / "layouts.json")
        << R"({"version": 1, "layouts": [], "perWorkspace": false, "monitors": [)"
           R"({"connector": "MAIN", "make": "", "model": "", "serial": "",)"
           R"( "layout": "Columns 3"}]})";
    start();
    const std::string listedKeys = paneforgeOutput({"--shortcuts"});
    EXPECT_NE(listedKeys.find("zone3\tCtrl+Alt+Super+3\tactive"), std::string::npos) << listedKeys;
    EXPECT_NE(listedKeys.find("nextLayout\tCtrl+Alt+Super+N\tactive"), std::string::npos)
        << listedKeys;

    const xcb_window_t logo = rig.spawnLogo("300x200+600+400");
    rig.run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.activeWindow() == logo; }));
    const RootRect monitor = rig.monitors().front();
    // The third column: the whole gap at the monitor's edges, half of it against zone 2.
    const double column = monitor.width / 3.0;
    const auto before = rig.outerFrame(logo);
    rig.run({"xdotool", "key", "ctrl+alt+super+3"});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.outerFrame(logo) != before; }));
    const std::optional<RootRect> placed = rig.outerFrame(logo);
    ASSERT_TRUE(placed.has_value());
    EXPECT_NEAR(placed->x, 2 * column + 6, 1) << *placed;
    EXPECT_NEAR(placed->y, 12, 1) << *placed;
    EXPECT_NEAR(placed->width, column - 18, 1) << *placed;
    EXPECT_NEAR(placed->height, monitor.height - 24, 1) << *placed;

    // The next layout in the list after Columns 3 is Columns 4; the window stays where it is.
    const std::string layouts = paneforgeOutput({"--layouts"});
    ASSERT_NE(layouts.find("layout\t3\tColumns 3\t"), std::string::npos) << layouts;
    ASSERT_NE(layouts.find("layout\t4\tColumns 4\t"), std::string::npos) << layouts;
    const std::string nextName = "Columns 4";
    rig.run({"xdotool", "key", "ctrl+alt+super+n"});
    EXPECT_TRUE(rig.waitUntil([&] {
        return paneforgeOutput({"--layouts"}).find("monitor\tMAIN\t\t" + nextName + "\n") !=
               std::string::npos;
    })) << nextName
        << "\n"
        << paneforgeOutput({"--layouts"});
    EXPECT_EQ(rig.outerFrame(logo), placed);
}
