// Paneforge's life as a process on a real desktop: one instance however it is started, settings
// written without a flush saved whichever way it ends, and its command line.
#include "RigDesktop.h"
#include "TemporaryFolder.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/support/Base64.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Written by the status menu at every start and, by design, not flushed: what a quit must save
// (as it must "Ignore this version").
constexpr const char* kUnflushedKey = "\"NSStatusItem Preferred Position Item-0\": 300";

// Not a first launch, an installation id, and nothing taken told about yet: nothing of
// Paneforge's own flushes the settings at start.
constexpr const char* kSettings = R"({"PFFirstLaunch": true, "PFTakenShortcutsNoticed": "",
 "UUID": "5B0E1F3A-8C1D-4E2B-9A7F-0C6D2E4B1A93"})";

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
            setenv(variable, "http://127.0.0.1:9/", 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
    }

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

    TemporaryFolder home;
    RigDesktop rig;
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
    EXPECT_EQ(active, 14) << shortcuts;
}

TEST_F(InstanceLifecycle, EveryTerminationSignalSavesWhatWasNotFlushed) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::ofstream(settingsFile()) << kSettings;
        const pid_t pid = start();
        ASSERT_EQ(contents(settingsFile()).find(kUnflushedKey), std::string::npos)
            << "written without a flush at start";
        ::kill(pid, signal);
        const auto status = rig.waitForExit(pid);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself";
        EXPECT_NE(contents(settingsFile()).find(kUnflushedKey), std::string::npos);
    }
}

// The update service offers a newer version; the user skips it and logs out (SIGTERM) at once.
// The next start does not ask again.
TEST_F(InstanceLifecycle, ASkippedVersionSurvivesTheEndAndIsNotOfferedAgain) {
    const auto portFile = home.path() / "service.port";
    const auto requests = home.path() / "requests.jsonl";
    rig.spawn({"/bin/sh", "-c", "exec /usr/bin/python3 \"$0\" \"$1\" > \"$2\"",
               PANEFORGE_SERVICE_SERVER_SCRIPT, requests.string(), portFile.string()});
    std::string port;
    ASSERT_TRUE(rig.waitUntil([&] {
        std::ifstream in(portFile);
        return static_cast<bool>(std::getline(in, port)) && !port.empty();
    }));
    // "code0" answers every request with version 2.0 available.
    const std::string service = "http://127.0.0.1:" + port + "/code0";
    setenv("PANEFORGE_API_BASE_ADDRESS", service.c_str(), 1);
    setenv("PANEFORGE_REPORT_BASE_ADDRESS", service.c_str(), 1);
    auto offers = [&] {
        return rig.capture({"xdotool", "search", "--onlyvisible", "--name", "^Paneforge$"});
    };

    const pid_t first = start();
    ASSERT_TRUE(rig.waitUntil([&] { return !offers().empty(); })) << "no new version offered";
    const std::string offer = offers().substr(0, offers().find('\n'));
    // Its buttons: the default "OK" has the focus, "Skip This Version" is the next one.
    rig.run({"xdotool", "windowactivate", "--sync", offer});
    rig.run({"xdotool", "key", "--window", offer, "Tab", "space"});
    ASSERT_TRUE(rig.waitUntil([&] { return offers().empty(); })) << "the offer stayed open";
    ::kill(first, SIGTERM);
    ASSERT_TRUE(rig.waitForExit(first));
    EXPECT_NE(contents(settingsFile()).find("\"ignoreVersion\": \"2.0\""), std::string::npos)
        << contents(settingsFile());

    auto updateChecks = [&] {
        std::ifstream in(requests);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find("\"GET\"") != std::string::npos ? 1 : 0;
        return count;
    };
    const int checksBefore = updateChecks();
    const pid_t second = start();
    ASSERT_TRUE(rig.waitUntil([&] { return updateChecks() > checksBefore; }));
    rig.waitUntil([&] { return !offers().empty(); }, std::chrono::seconds(3));
    EXPECT_TRUE(offers().empty()) << "the skipped version was offered again";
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
