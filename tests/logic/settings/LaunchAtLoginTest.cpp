// Launch at login: the toggle's outcomes over a real autostart folder, and the Exec quoting of
// the entry it writes.
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/DesktopEntry.h"
#include "logic/settings/SettingsStore.h"
#include "logic/settings/XdgAutostart.h"
#include "logic/support/TraceLog.h"

#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LaunchAtLoginToggle : public testing::Test {
protected:
    void toggle(bool wanted) {
        launchAtLogin.toggle(wanted, [this](bool shown) { checkbox = shown; });
    }
    bool storedOnDisk() {
        SettingsStore reread(folder.path() / "settings.json", warnings);
        return reread.boolForKey(SettingsKeys::autoLaunchAtLogin);
    }
    std::filesystem::path entry() const {
        return autostartFolder / "com.brightfen.PaneforgeHelper.desktop";
    }

    TemporaryFolder folder;
    std::filesystem::path autostartFolder = folder.path() / "config" / "autostart";
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    RecordingUsageReporter usage;
    TraceLog trace;
    XdgAutostart autostart{autostartFolder, "/opt/Paneforge Beta/bin/paneforge"};
    LaunchAtLogin launchAtLogin{autostart, settings, usage, trace};
    bool checkbox = false;
};

} // namespace

TEST_F(LaunchAtLoginToggle, AcceptedRequestWritesTheEntryTheSettingAndTheEvent) {
    toggle(true);
    EXPECT_TRUE(checkbox);
    EXPECT_TRUE(storedOnDisk());
    EXPECT_EQ(usage.events,
              (std::vector<RecordingUsageReporter::Event>{{"AutoLaunch", {{"OnOff", "true"}}}}));
    const std::string text = readFile(entry());
    EXPECT_NE(text.find("Exec=\"/opt/Paneforge Beta/bin/paneforge\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);

    toggle(false);
    EXPECT_FALSE(checkbox);
    EXPECT_FALSE(storedOnDisk());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(usage.events.back(),
              (RecordingUsageReporter::Event{"AutoLaunch", {{"OnOff", "false"}}}));
}

TEST_F(LaunchAtLoginToggle, RefusedRequestTurnsTheBoxOffStoresFalseAndRecordsNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the refusal cannot be staged";
    std::filesystem::create_directories(autostartFolder);
    ::chmod(autostartFolder.c_str(), 0500);
    toggle(true);
    ::chmod(autostartFolder.c_str(), 0700);
    EXPECT_FALSE(checkbox);
    EXPECT_FALSE(storedOnDisk());
    EXPECT_TRUE(usage.events.empty());
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

TEST_F(LaunchAtLoginToggle, RefusedWhenTheAutostartFolderIsAFile) {
    // Works as root too: nothing can create a folder where a file stands.
    std::filesystem::create_directories(autostartFolder.parent_path());
    std::ofstream(autostartFolder) << "not a folder";
    settings.setBool(SettingsKeys::autoLaunchAtLogin, true);
    toggle(true);
    EXPECT_FALSE(checkbox);
    EXPECT_FALSE(storedOnDisk());
    EXPECT_TRUE(usage.events.empty());
}

TEST_F(LaunchAtLoginToggle, TurningOffWithNoEntrySucceeds) {
    toggle(false);
    EXPECT_FALSE(checkbox);
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST(XdgAutostart, RefusesAnIdentifierThatWouldLeaveTheFolder) {
    TemporaryFolder folder;
    XdgAutostart autostart(folder.path() / "autostart", "/usr/bin/paneforge");
    for (const char* bad : {"../escape", "a/b", "", ".hidden", "x y"})
        EXPECT_FALSE(autostart.setEnabled(bad, true).hasValue()) << bad;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape.desktop"));
}

struct QuotingCase {
    const char* path;
    const char* execValue; // as written in the file, after both escaping layers
};

class ExecQuoting : public testing::TestWithParam<QuotingCase> {};

TEST_P(ExecQuoting, FollowsTheDesktopEntryRules) {
    EXPECT_EQ(DesktopEntry::escapeStringValue(DesktopEntry::quoteExecArgument(GetParam().path)),
              GetParam().execValue);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    testing::Values(QuotingCase{"/usr/bin/paneforge", "/usr/bin/paneforge"},
                    QuotingCase{"/opt/my apps/paneforge", "\"/opt/my apps/paneforge\""},
                    QuotingCase{"/opt/a\"b/p", "\"/opt/a\\\\\"b/p\""},
                    QuotingCase{"/opt/$HOME/p", "\"/opt/\\\\$HOME/p\""},
                    QuotingCase{"/opt/`id`/p", "\"/opt/\\\\`id\\\\`/p\""},
                    QuotingCase{"/opt/back\\slash/p", "\"/opt/back\\\\\\\\slash/p\""},
                    QuotingCase{"/opt/100%/p", "/opt/100%%/p"},
                    QuotingCase{"/opt/it's/p", "\"/opt/it's/p\""},
                    QuotingCase{"/opt/a;b|c&d/p", "\"/opt/a;b|c&d/p\""}));

// The entry as a real session reads it: GLib's desktop-entry launcher (what GNOME, Xfce, MATE
// and Cinnamon start autostart entries with) must run exactly our program, whatever its path.
TEST(XdgAutostart, GLibLauncherStartsExactlyTheProgramOfTheEntry) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/gio")) << "install libglib2.0-bin";
    TemporaryFolder folder;
    const auto odd =
        folder.path() / "dir with spaces \"q\" $(touch dollar) `touch bq` back\\slash it's";
    std::filesystem::create_directories(odd);
    const auto program = odd / "paneforge $HOME;touch semicolon";
    const auto marker = folder.path() / "ran";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$0\" > '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    XdgAutostart autostart(folder.path() / "autostart", program);
    ASSERT_TRUE(autostart.setEnabled("com.brightfen.PaneforgeHelper", true).hasValue());

    const std::string entry = autostart.entryPath("com.brightfen.PaneforgeHelper").string();
    const std::string command =
        "cd '" + folder.path().string() + "' && env -u DISPLAY /usr/bin/gio launch '" + entry + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
        ::usleep(20'000);
    ::usleep(50'000);
    EXPECT_EQ(readFile(marker), program.string() + "\n");
    for (const char* injected : {"dollar", "bq", "semicolon"})
        EXPECT_FALSE(std::filesystem::exists(folder.path() / injected)) << injected;
}
