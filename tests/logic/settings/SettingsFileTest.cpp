// The settings file on disk as users keep it: linked from a dotfiles repository, unreadable,
// edited by hand while Paneforge runs, and written only when something changed.
#include "logic/settings/SettingsStore.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SettingsFile, ALinkedFileIsWrittenThroughTheLinkWhichStays) {
    TemporaryFolder folder;
    const auto dotfiles = folder.path() / "dotfiles" / "paneforge.json";
    const auto file = folder.path() / "config" / "settings.json";
    std::filesystem::create_directories(file.parent_path());
    struct Case {
        const char* what;
        std::filesystem::path linkText;
        bool targetExists;
    };
    for (const Case& c : {Case{"absolute link", dotfiles, true},
                          Case{"relative link", "../dotfiles/paneforge.json", true},
                          Case{"link to a file not there yet", dotfiles, false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.path() / "dotfiles");
        std::filesystem::remove(file);
        if (c.targetExists)
            write(dotfiles, "{\"ignoreVersion\": \"1.0\"}\n");
        else
            std::filesystem::create_directories(dotfiles.parent_path());
        std::filesystem::create_symlink(c.linkText, file);

        std::ostringstream warnings;
        SettingsStore store(file, warnings);
        EXPECT_EQ(store.stringForKey("ignoreVersion"),
                  c.targetExists ? std::optional<std::string>("1.0") : std::nullopt);
        store.setBool("PFFirstLaunch", true);
        ASSERT_TRUE(store.synchronize());

        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_EQ(std::filesystem::read_symlink(file), c.linkText);
        EXPECT_NE(contents(dotfiles).find("\"PFFirstLaunch\": true"), std::string::npos);
        // The temporary file was made beside the target, and nothing is left of it.
        EXPECT_EQ(namesIn(dotfiles.parent_path()), std::vector<std::string>{"paneforge.json"});
        EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"settings.json"});
        EXPECT_EQ(warnings.str(), "");
    }
}

TEST(SettingsFile, ADamagedLinkedFileIsCopiedAsideAndTheLinkKept) {
    TemporaryFolder folder;
    const auto dotfiles = folder.path() / "dotfiles" / "paneforge.json";
    const auto file = folder.path() / "config" / "settings.json";
    write(dotfiles, "{ not json");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(dotfiles, file);
    std::ostringstream warnings;
    SettingsStore store(file, warnings);
    ASSERT_TRUE(store.damagedFileKeptAt());
    EXPECT_EQ(contents(*store.damagedFileKeptAt()), "{ not json");
    store.setBool("PFFirstLaunch", true);
    ASSERT_TRUE(store.synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(file));
}

// Root reads every file whatever its mode, so the store runs in a child that gives up root.
TEST(SettingsFile, AFileThatCannotBeReadIsSaidStartsWithDefaultsAndIsNeverTouched) {
    TemporaryFolder folder;
    const auto file = folder.path() / "cfg" / "settings.json";
    write(file, "{\"PFFirstLaunch\": true}\n");
    ::chmod(file.c_str(), 0200);
    const uid_t nobody = 65534;
    if (::getuid() == 0) {
        ::chown(folder.path().c_str(), nobody, nobody);
        ::chown(file.parent_path().c_str(), nobody, nobody);
        ::chown(file.c_str(), nobody, nobody);
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(10);
        std::ostringstream warnings;
        SettingsStore store(file, warnings);
        int failures = 0;
        failures += store.isFileUnreadable() ? 0 : 1;
        failures += store.boolForKey("PFFirstLaunch") ? 2 : 0;
        failures += store.damagedFileKeptAt() ? 4 : 0;
        store.setBool("PFAutoLaunchAtLogin", true);
        failures += store.boolForKey("PFAutoLaunchAtLogin") ? 0 : 8;
        failures += store.synchronize() ? 16 : 0;
        failures += store.synchronizeIfPending() ? 32 : 0;
        const std::string said = warnings.str();
        [[maybe_unused]] auto n = ::write(pipeEnds[1], said.data(), said.size());
        ::_exit(failures);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
    // Said once, not at every write.
    EXPECT_EQ(said.find("could not save"), said.rfind("could not save")) << said;
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(contents(file), "{\"PFFirstLaunch\": true}\n");
    EXPECT_EQ(namesIn(file.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, AHandEditIsTakenInAndItsChangedKeysNotified) {
    TemporaryFolder folder;
    const auto file = folder.path() / "settings.json";
    std::ostringstream warnings;
    SettingsStore store(file, warnings);
    store.registerDefaults({{"left", SettingsData{1}}});
    store.setBool("PFFirstLaunch", true);
    store.setString("UUID", "A");
    ASSERT_TRUE(store.synchronize());
    std::vector<std::string> notified;
    for (const char* key : {"left", "PFFirstLaunch", "UUID", "ignoreVersion"})
        store.observe(key, [&notified, key] { notified.push_back(key); });

    // Our own write is no edit.
    EXPECT_FALSE(store.reloadFromDisk());

    // Written without a flush, then the file is edited: the newer value here survives.
    store.setString("ignoreVersion", "2.0");
    notified.clear();
    write(file, "{\"UUID\": \"A\", \"left\": {\"base64\": \"Ag==\"}, \"ignoreVersion\": \"1.0\"}");
    EXPECT_TRUE(store.reloadFromDisk());
    EXPECT_EQ(notified, (std::vector<std::string>{"PFFirstLaunch", "left"}));
    EXPECT_EQ(store.dataForKey("left"), SettingsData{2});
    EXPECT_FALSE(store.boolForKey("PFFirstLaunch"));
    EXPECT_EQ(store.stringForKey("ignoreVersion"), "2.0");

    // A broken edit changes nothing and is kept aside before the next write replaces it.
    notified.clear();
    write(file, "{\"UUID\": ");
    EXPECT_FALSE(store.reloadFromDisk());
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(store.dataForKey("left"), SettingsData{2});
    ASSERT_TRUE(store.damagedFileKeptAt());
    EXPECT_EQ(contents(*store.damagedFileKeptAt()), "{\"UUID\": ");
}

TEST(SettingsFile, PendingChangesAreWrittenOnlyWhenThereAreSome) {
    TemporaryFolder folder;
    const auto file = folder.path() / "settings.json";
    std::ostringstream warnings;
    {
        SettingsStore store(file, warnings);
        EXPECT_FALSE(store.hasPendingChanges());
        ASSERT_TRUE(store.synchronizeIfPending());
        EXPECT_FALSE(std::filesystem::exists(file));
        // Like "ignore this version": written, not flushed.
        store.setString("ignoreVersion", "3.1");
        EXPECT_TRUE(store.hasPendingChanges());
        ASSERT_TRUE(store.synchronizeIfPending());
        EXPECT_FALSE(store.hasPendingChanges());
    }
    SettingsStore reread(file, warnings);
    EXPECT_EQ(reread.stringForKey("ignoreVersion"), "3.1");
}
