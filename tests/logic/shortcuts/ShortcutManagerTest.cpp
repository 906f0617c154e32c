// ShortcutManager: the defaults in force on an empty store, and a user's shortcut over them.
#include "logic/shortcuts/ShortcutManager.h"
#include "TemporaryFolder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/VirtualKeyCodes.h"

#include <gtest/gtest.h>

#include <sstream>

using T = WindowTargetPosition;

class ShortcutManagerTest : public testing::Test {
protected:
    TemporaryFolder folder;
    std::ostringstream warnings;
    std::filesystem::path file = folder.path() / "settings.json";
};

TEST_F(ShortcutManagerTest, DefaultsAreInForceOnAnEmptyStore) {
    SettingsStore settings(file, warnings);
    ShortcutManager manager(settings);
    manager.registerDefaultShortcuts();

    const std::pair<T, int> expected[] = {
        {T::top, 126},      {T::bottom, 125},  {T::left, 123},      {T::right, 124},
        {T::topLeft, 32},   {T::topRight, 34}, {T::bottomLeft, 38}, {T::bottomRight, 40},
        {T::left1_3, 0},    {T::middle1_3, 1}, {T::right1_3, 2},    {T::center, 8},
        {T::fullScreen, 3}, {T::tileAll, 7},
    };
    for (auto [target, keyCode] : expected)
        EXPECT_EQ(manager.shortcut(target), Shortcut(keyCode, 0xC0000))
            << TargetPositions::rawValue(target);
    EXPECT_EQ(manager.shortcut(T::unknown), std::nullopt);
    EXPECT_FALSE(settings.valueForKey("unknown"));
    // Registration keeps the table order and never reaches the file.
    EXPECT_EQ(ShortcutManager::defaultShortcuts().front().target, T::top);
    EXPECT_EQ(ShortcutManager::defaultShortcuts().back().target, T::tileAll);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ShortcutManagerTest, StoredShortcutWinsOverItsDefaultAcrossARestart) {
    const Shortcut recorded(VirtualKeyCodes::space, 0x120000);
    {
        SettingsStore settings(file, warnings);
        ShortcutManager manager(settings);
        manager.registerDefaultShortcuts();
        settings.setData("left", recorded.archived());
        ASSERT_TRUE(settings.synchronize());
    }
    SettingsStore settings(file, warnings);
    ShortcutManager manager(settings);
    manager.registerDefaultShortcuts();
    EXPECT_EQ(manager.shortcut(T::left), recorded);
    EXPECT_EQ(manager.shortcut(T::right), Shortcut(124, 0xC0000));
    // Clearing the stored value brings the default back.
    settings.removeObject("left");
    EXPECT_EQ(manager.shortcut(T::left), Shortcut(123, 0xC0000));
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(ShortcutManagerTest, RegistersOnlyOnce) {
    SettingsStore settings(file, warnings);
    ShortcutManager manager(settings);
    int notifications = 0;
    settings.observe("top", [&] { ++notifications; });
    manager.registerDefaultShortcuts();
    manager.registerDefaultShortcuts();
    EXPECT_EQ(notifications, 1);
}

TEST_F(ShortcutManagerTest, ValueThatIsNotAShortcutReadsAsNone) {
    SettingsStore settings(file, warnings);
    ShortcutManager manager(settings);
    manager.registerDefaultShortcuts();
    settings.setData("center", SettingsData{1, 2, 3});
    EXPECT_EQ(manager.shortcut(T::center), std::nullopt);
}
