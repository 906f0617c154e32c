// The zone and layout shortcuts' table: its keys, its defaults and what they must not clash
// with, and the places outside the program that must know every key (the GNOME schema, the
// translations).
#include "logic/shortcuts/ZoneShortcuts.h"

#include "TemporaryFolder.h"
#include "logic/app/StringTable.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/AlternativeShortcuts.h"
#include "logic/shortcuts/ShortcutKeys.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/ShortcutText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string and no error, so the callers have to check
// what they got.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ZoneShortcuts, KeysAreUniqueStoredAsShortcutsAndFoundByName) {
    std::set<std::string> seen;
    // Covers placements, actions and zone shortcuts together, since they share one settings file.
    // The kind must be data because a shortcut is stored as archived bytes.
    for (const std::string_view key : ShortcutKeys::all()) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(seen.insert(std::string(key)).second) << "two shortcuts share a settings key";
        EXPECT_EQ(SettingsKeys::kindOf(key), SettingKind::data);
    }
    // Compares addresses, not contents: find() must return the table's own row rather than a copy.
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        EXPECT_EQ(ZoneShortcuts::find(row.key), &row);
    // Names must match whole and in the same case. A search by prefix would take "zone10" for
    // zone1.
    EXPECT_EQ(ZoneShortcuts::find("zone10"), nullptr);
    EXPECT_EQ(ZoneShortcuts::find("Zone1"), nullptr);
}

TEST(ZoneShortcuts, OnlyZoneOneToNineHaveDefaultsCtrlAltSuperAndTheirDigit) {
    // Comparing whole maps catches both directions: a zone from 1 to 9 without its default, and a
    // default on a key that should have none.
    std::map<std::string, std::string> defaults;
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        if (auto shortcut = ZoneShortcuts::defaultShortcut(row))
            defaults[std::string(row.key)] = ShortcutText::describe(*shortcut);
    std::map<std::string, std::string> expected;
    for (int n = 1; n <= 9; ++n)
        expected["zone" + std::to_string(n)] = "Ctrl+Alt+Super+" + std::to_string(n);
    EXPECT_EQ(defaults, expected);
}

TEST(ZoneShortcuts, NoDefaultClashesWithAnotherDefaultOrWithAnAlternative) {
    std::map<std::string, std::string> holder;
    // emplace() keeps the first entry when the text is already there, so on a clash the message
    // can name both the earlier holder and the new one.
    auto claim = [&](const std::string& what, const Shortcut& shortcut) {
        const std::string text = ShortcutText::describe(shortcut);
        const auto [it, fresh] = holder.emplace(text, what);
        EXPECT_TRUE(fresh) << what << " and " << it->second << " both hold " << text;
    };
    for (const auto& row : ShortcutManager::defaultShortcuts()) {
        const std::string name(TargetPositions::rawValue(row.target));
        claim(name, Shortcut(row.keyCode, ShortcutManager::kDefaultModifierFlags));
        // The alternatives replace defaults, so two placements' alternatives may not meet
        // either, and a zone's default may not be any of them.
        claim(name + " (alternative)", *AlternativeShortcuts::alternative(row.target));
    }
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        if (auto shortcut = ZoneShortcuts::defaultShortcut(row))
            claim(std::string(row.key), *shortcut);
}

TEST(ZoneShortcuts, TheManagerRegistersTheDefaultsWithoutStoringThem) {
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ShortcutManager manager{settings};
    manager.registerDefaultShortcuts();
    // Nothing was stored for zone5, so this value is the registered default.
    const auto zone5 = settings.dataForKey("zone5");
    ASSERT_TRUE(zone5);
    EXPECT_EQ(ShortcutText::describe(*Shortcut::fromArchive(*zone5)), "Ctrl+Alt+Super+5");
    // Keys without a default give no value at all, which differs from the cleared key below: that
    // one gives a value that is present but empty.
    EXPECT_FALSE(settings.dataForKey("nextLayout"));
    EXPECT_FALSE(settings.dataForKey("layout1"));
    // A recorded value wins over the default, and an empty one clears it.
    settings.setData("zone5", SettingsData{});
    EXPECT_EQ(settings.dataForKey("zone5"), SettingsData{});
}

TEST(ZoneShortcuts, TitlesCarryTheirNumberInEveryLanguage) {
    for (const char* language : {"en", "de", "zh_CN"}) {
        SCOPED_TRACE(language);
        const auto table = StringTable::parse(
            fileText(std::string(PANEFORGE_TRANSLATIONS_DIR) + "/" + language + ".json"));
        ASSERT_TRUE(table);
        // A key without a translation fails the test but still returns some text, so the loop goes
        // on and reports the other gaps of that language in the same run.
        auto localize = [&](const std::string& key) {
            const std::string* text = table.value().find(key);
            EXPECT_TRUE(text) << key;
            return text ? *text : key;
        };
        std::set<std::string> titles;
        for (const ZoneShortcut& row : ZoneShortcuts::all()) {
            // Two mistakes are caught here. A placeholder nobody filled leaves "%1" in the title,
            // and a translation that forgot the placeholder gives zone1 and zone2 the same title,
            // which the set refuses.
            const std::string title = ZoneShortcuts::title(row, localize);
            EXPECT_EQ(title.find("%1"), std::string::npos) << title;
            EXPECT_TRUE(titles.insert(title).second) << "two shortcuts titled " << title;
        }
        // Called only for the check inside the lambda; the returned text is not needed.
        localize("ZoneShortcut.Group");
        localize("ZoneShortcut.Hint");
    }
    auto english = [](const std::string& key) {
        return key == "ZoneShortcut.Zone" ? "Zone %1" : key;
    };
    EXPECT_EQ(ZoneShortcuts::title(*ZoneShortcuts::find("zone7"), english), "Zone 7");
}

// GNOME Shell binds only the keys its schema declares; a key missing there is a shortcut that
// silently never works on GNOME.
TEST(ZoneShortcuts, TheGnomeSchemaHasAKeyForEveryShortcut) {
    const std::string schema =
        fileText(std::string(PANEFORGE_TRANSLATIONS_DIR) +
                 "/../../gnome/schemas/org.gnome.shell.extensions.paneforge.gschema.xml");
    // Without this stop, a wrong path would look like a schema that lacks every key.
    ASSERT_FALSE(schema.empty());
    for (const std::string_view key : ShortcutKeys::all()) {
        // As the agent spells it: lower case, "_" as "-".
        std::string name = "paneforge-" + std::string(key);
        // "left1_3" becomes "paneforge-left1-3" and "nextLayout" becomes "paneforge-nextlayout".
        // The parameter is an unsigned char because std::tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
            return c == '_' ? '-' : static_cast<char>(std::tolower(c));
        });
        // A plain text search, not XML parsing: the schema has to write name before type, with
        // exactly this spacing. The type "as" is an array of strings.
        EXPECT_NE(schema.find("<key name=\"" + name + "\" type=\"as\">"), std::string::npos)
            << name;
    }
}
