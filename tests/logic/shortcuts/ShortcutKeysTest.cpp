// Which of Paneforge's shortcuts already holds a combination: what the recorder refuses.
#include "logic/shortcuts/ShortcutKeys.h"

#include "TemporaryFolder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/shortcuts/ZoneShortcuts.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(ShortcutKeys, TheHolderOfACombinationIsTheKeyWhoseShortcutInForceItIs) {
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    // The manager is a temporary: the defaults it registers live on in settings after it is gone.
    ShortcutManager(settings).registerDefaultShortcuts();
    const Shortcut ctrlAltA(VirtualKeyCodes::a, ShortcutManager::kDefaultModifierFlags);
    const Shortcut ctrlAltSuper3(VirtualKeyCodes::digits[2], ZoneShortcuts::kDefaultModifierFlags);

    // The last argument is the key being recorded, which is left out of the search. Ctrl+Alt+A is
    // thus refused for nextLayout but not for left1_3 itself.
    EXPECT_EQ(ShortcutKeys::holderOf(settings, ctrlAltA, "nextLayout"), "left1_3") << "a default";
    EXPECT_EQ(ShortcutKeys::holderOf(settings, ctrlAltSuper3, "left"), "zone3");
    EXPECT_EQ(ShortcutKeys::holderOf(settings, ctrlAltA, "left1_3"), std::nullopt)
        << "its own combination";
    // A cleared default frees its combination; a recorded one takes it.
    settings.setData("zone3", SettingsData{});
    EXPECT_EQ(ShortcutKeys::holderOf(settings, ctrlAltSuper3, "left"), std::nullopt);
    // layout2 has no default, so it can only hold the combination because of this stored value.
    settings.setData("layout2", ctrlAltSuper3.archived());
    EXPECT_EQ(ShortcutKeys::holderOf(settings, ctrlAltSuper3, "left"), "layout2");
}

TEST(ShortcutKeys, TitlesOfEveryKindOfKey) {
    // The angle brackets show which text key was looked up. They hold no %1, so the number of
    // layout4 has nowhere to go and does not appear.
    auto localize = [](const std::string& key) { return "<" + key + ">"; };
    EXPECT_EQ(ShortcutKeys::title("left1_3", localize), "<Position.Left1_3>");
    EXPECT_EQ(ShortcutKeys::title("nextScreen", localize), "<Action.NextScreen>");
    EXPECT_EQ(ShortcutKeys::title("layout4", localize), "<ZoneShortcut.Layout>");
    // An unknown key comes back as it is, without brackets, so the localizer's text was not used.
    EXPECT_EQ(ShortcutKeys::title("somethingElse", localize), "somethingElse");
    EXPECT_EQ(ShortcutKeys::all().size(), 14u + 3u + ZoneShortcuts::kCount);
}
