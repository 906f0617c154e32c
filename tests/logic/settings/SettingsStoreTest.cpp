// Settings store: the two layers, the flag rule, observers, and the file on disk.
#include "logic/settings/SettingsStore.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {
class SettingsStoreTest : public testing::Test {
protected:
    std::filesystem::path file() const { return folder.path() / "cfg" / "settings.json"; }
    std::unique_ptr<SettingsStore> open() {
        return std::make_unique<SettingsStore>(file(), warnings);
    }
    void writeFile(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> result;
        for (const auto& entry : std::filesystem::directory_iterator(file().parent_path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                result.push_back(entry.path());
        return result;
    }
    TemporaryFolder folder;
    std::ostringstream warnings;
};
} // namespace

TEST_F(SettingsStoreTest, FlagDefaultOnStoresTrueOnFirstReadAndFlushes) {
    auto store = open();
    EXPECT_EQ(store->valueForKey(SettingsKeys::displayOverlayWindow.name), std::nullopt);
    EXPECT_TRUE(store->flagDefaultOn(SettingsKeys::displayOverlayWindow));
    EXPECT_EQ(store->valueForKey(SettingsKeys::displayOverlayWindow.name), SettingsValue(true));
    // Flushed: a fresh store reads it from disk.
    EXPECT_EQ(open()->valueForKey(SettingsKeys::displayOverlayWindow.name), SettingsValue(true));
}

TEST_F(SettingsStoreTest, FlagDefaultOnKeepsAStoredFalseAndReplacesOtherKinds) {
    auto store = open();
    store->setBool(SettingsKeys::autoCenterWindow, false);
    EXPECT_FALSE(store->flagDefaultOn(SettingsKeys::autoCenterWindow));

    store->setString(SettingsKeys::autoCenterWindow, "no");
    EXPECT_TRUE(store->flagDefaultOn(SettingsKeys::autoCenterWindow));
    EXPECT_EQ(store->valueForKey(SettingsKeys::autoCenterWindow.name), SettingsValue(true));
}

TEST_F(SettingsStoreTest, FlagsReadTogetherFlushTheMissingOnesAndWriteNothingWhenAllAreStored) {
    const std::initializer_list<SettingKey> flags = {SettingsKeys::displayOverlayWindow,
                                                     SettingsKeys::autoCenterWindow,
                                                     SettingsKeys::restoreSizeOnDragAway};
    auto store = open();
    store->setBool(SettingsKeys::autoCenterWindow, false);
    EXPECT_EQ(store->flagsDefaultOn(flags), (std::vector<bool>{true, false, true}));
    auto reread = open();
    EXPECT_EQ(reread->valueForKey(SettingsKeys::displayOverlayWindow.name), SettingsValue(true));
    EXPECT_EQ(reread->valueForKey(SettingsKeys::autoCenterWindow.name), SettingsValue(false));
    EXPECT_EQ(reread->valueForKey(SettingsKeys::restoreSizeOnDragAway.name), SettingsValue(true));

    // With all three stored nothing is written, not even a change left for a later flush.
    store->setInteger(SettingsKeys::windowGap, 8);
    EXPECT_EQ(store->flagsDefaultOn(flags), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(open()->integerForKey(SettingsKeys::windowGap.name), std::nullopt);
    EXPECT_TRUE(store->hasPendingChanges());
}

TEST_F(SettingsStoreTest, AbsentBooleansReadFalseAndAreNotCreatedByReading) {
    auto store = open();
    for (const SettingKey& key : {SettingsKeys::autoLaunchAtLogin, SettingsKeys::firstLaunch,
                                  SettingsKeys::hasSentFirstInstallReport}) {
        EXPECT_FALSE(store->boolForKey(key));
        EXPECT_EQ(store->valueForKey(key.name), std::nullopt) << key.name;
    }
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsStoreTest, RegistrationAppliesOnlyUnderNoStoredValueAndIsNeverWritten) {
    {
        auto store = open();
        store->setData("left", {1, 2, 3});
        store->synchronize();
    }
    auto store = open();
    store->registerDefaults({{"left", SettingsData{9}}, {"right", SettingsData{8}}});
    EXPECT_EQ(store->dataForKey("left"), (SettingsData{1, 2, 3}));
    EXPECT_EQ(store->dataForKey("right"), (SettingsData{8}));
    store->removeObject("left");
    EXPECT_EQ(store->dataForKey("left"), (SettingsData{9}));
    store->synchronize();
    EXPECT_EQ(open()->valueForKey("right"), std::nullopt);
}

TEST_F(SettingsStoreTest, EveryKindSurvivesARestart) {
    {
        auto store = open();
        store->setBool(SettingsKeys::firstLaunch, true);
        store->setInteger(SettingsKeys::statusItemPreferredPosition, 300);
        store->setString(SettingsKeys::installationId, "6F1A3C52-0D7B-4E8A-9C11-2B3D4E5F6A7B");
        store->setData("tileAll", {0, 255, 0x80, 7});
        ASSERT_TRUE(store->synchronize());
    }
    auto store = open();
    EXPECT_TRUE(store->boolForKey(SettingsKeys::firstLaunch));
    EXPECT_EQ(store->integerForKey(SettingsKeys::statusItemPreferredPosition.name), 300);
    EXPECT_EQ(store->stringForKey(SettingsKeys::installationId),
              "6F1A3C52-0D7B-4E8A-9C11-2B3D4E5F6A7B");
    EXPECT_EQ(store->dataForKey("tileAll"), (SettingsData{0, 255, 0x80, 7}));
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();
}

TEST_F(SettingsStoreTest, TheFileIsPrivateAndNoTemporaryFileStaysBehind) {
    auto store = open();
    store->setBool(SettingsKeys::firstLaunch, true);
    ASSERT_TRUE(store->synchronize());
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(file().parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(SettingsStoreTest, AnUnwritableFolderIsReportedNotHidden) {
    SettingsStore store(folder.path() / "file-not-folder" / "settings.json", warnings);
    std::ofstream(folder.path() / "file-not-folder") << "x";
    store.setBool(SettingsKeys::firstLaunch, true);
    EXPECT_FALSE(store.synchronize());
    EXPECT_NE(warnings.str().find("could not save the settings"), std::string::npos);
}

namespace {
struct DamagedCase {
    const char* name;
    std::string contents;
    const char* says = "damaged";
};
class DamagedSettingsFile : public SettingsStoreTest,
                            public testing::WithParamInterface<DamagedCase> {};
} // namespace

TEST_P(DamagedSettingsFile, IsKeptAsideAndTheStoreStartsEmpty) {
    writeFile(GetParam().contents);
    auto store = open();
    EXPECT_EQ(store->valueForKey(SettingsKeys::firstLaunch.name), std::nullopt);
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(store->damagedFileKeptAt(), keptAside()[0]);
    EXPECT_NE(warnings.str().find(GetParam().says), std::string::npos) << warnings.str();
    // One line says it all: what happened, where the file went, and that settings start empty.
    const std::string said = warnings.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(warnings.str().find("settings start empty"), std::string::npos) << warnings.str();
    // The next flush writes a fresh file; the damaged one is still there.
    store->setBool(SettingsKeys::firstLaunch, true);
    store->synchronize();
    EXPECT_TRUE(open()->boolForKey(SettingsKeys::firstLaunch));
    EXPECT_EQ(keptAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStore, DamagedSettingsFile,
    testing::Values(DamagedCase{"truncated", "{\"PFFirstLaunch\": tr"},
                    DamagedCase{"binary", std::string("\x00\xff\x13{", 4)},
                    DamagedCase{"array", "[true, false]"}, DamagedCase{"empty", ""},
                    DamagedCase{"top_level_string", "\"PFFirstLaunch\""},
                    DamagedCase{"ten_megabytes",
                                "{\"x\": \"" + std::string(10'000'000, 'a') + "\"}", "too large"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsStoreTest, AValueOfTheWrongKindReadsAsUnsetAndTheFileIsCopiedAside) {
    writeFile(R"({"PFFirstLaunch": "yes", "PFAutoLaunchAtLogin": true, "left": 12,
                 "tileAll": {"base64": "not base64!"}, "someday": [1]})");
    auto store = open();
    EXPECT_FALSE(store->boolForKey(SettingsKeys::firstLaunch));
    EXPECT_EQ(store->valueForKey(SettingsKeys::firstLaunch.name), std::nullopt);
    EXPECT_TRUE(store->boolForKey(SettingsKeys::autoLaunchAtLogin));
    EXPECT_EQ(store->valueForKey("left"), std::nullopt);
    EXPECT_EQ(store->valueForKey("tileAll"), std::nullopt);
    EXPECT_EQ(keptAside().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(file())) << "the original stays until the next flush";
    EXPECT_NE(warnings.str().find("\"PFFirstLaunch\""), std::string::npos);
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsKeptAsideAndNamedUnreadable) {
    std::filesystem::create_directories(file());
    auto store = open();
    EXPECT_EQ(store->valueForKey(SettingsKeys::firstLaunch.name), std::nullopt);
    EXPECT_EQ(keptAside().size(), 1u);
    EXPECT_NE(warnings.str().find("cannot be read"), std::string::npos) << warnings.str();
    EXPECT_EQ(warnings.str().find("too large"), std::string::npos) << warnings.str();
    store->setBool(SettingsKeys::firstLaunch, true);
    EXPECT_TRUE(store->synchronize());
}

TEST_F(SettingsStoreTest, AnOversizedFileIsKeptAside) {
    writeFile("{\"x\": \"" + std::string(2 << 20, 'a') + "\"}");
    auto store = open();
    EXPECT_EQ(store->valueForKey("x"), std::nullopt);
    EXPECT_EQ(keptAside().size(), 1u);
}

TEST_F(SettingsStoreTest, ObserversFollowTheEffectiveValueOfTheirKey) {
    auto store = open();
    int leftChanges = 0, rightChanges = 0;
    const auto id = store->observe("left", [&] { ++leftChanges; });
    store->observe("right", [&] { ++rightChanges; });

    store->registerDefaults({{"left", SettingsData{1}}});
    store->setData("left", {2});
    store->registerDefaults({{"left", SettingsData{3}}}); // hidden by the stored value
    store->removeObject("left");
    store->removeObject("left"); // nothing stored: no change
    EXPECT_EQ(leftChanges, 3);
    EXPECT_EQ(rightChanges, 0);

    store->removeObserver(id);
    store->setData("left", {4});
    EXPECT_EQ(leftChanges, 3);
}

TEST_F(SettingsStoreTest, AnObserverMayRemoveItselfWhileRunning) {
    auto store = open();
    SettingsStore::ObserverId id = 0;
    int calls = 0;
    id = store->observe("top", [&] {
        ++calls;
        store->removeObserver(id);
    });
    store->setData("top", {1});
    store->setData("top", {2});
    EXPECT_EQ(calls, 1);
}
