// The pieces of the GNOME extension install that need no session: reading and writing GSettings'
// string lists (the user's enabled extensions must survive our edit) and choosing the form of
// the extension from the shell's version.
#include "gnome/GnomeExtensionInstaller.h"
#include "gnome/GnomeStringList.h"
#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowTargetPosition.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

using List = std::vector<std::string>;

struct ListCase {
    std::string text;
    std::optional<List> expected;
};

class GnomeStringListParse : public testing::TestWithParam<ListCase> {};

TEST_P(GnomeStringListParse, ReadsWhatGsettingsPrintsAndRefusesTheRest) {
    EXPECT_EQ(GnomeStringList::parse(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GnomeStringListParse,
    testing::Values(ListCase{"@as []", List{}}, ListCase{"[]", List{}},
                    ListCase{"['a@b.org']", List{"a@b.org"}},
                    ListCase{"['a@b.org', 'c@d.net']\n", List{"a@b.org", "c@d.net"}},
                    ListCase{"[\"double@quoted\", 'single']", List{"double@quoted", "single"}},
                    ListCase{"['it\\'s', 'back\\\\slash']", List{"it's", "back\\slash"}},
                    ListCase{"['unterminated]", std::nullopt}, ListCase{"['a' 'b']", std::nullopt},
                    ListCase{"'a'", std::nullopt}, ListCase{"['a'] trailing", std::nullopt},
                    ListCase{"", std::nullopt}, ListCase{"['\\u00e4']", std::nullopt}));

TEST(GnomeStringList, FormatsTextThatReadsBackTheSame) {
    const List tricky{"paneforge@brightfen.com", "it's", "back\\slash", "tab\there"};
    EXPECT_EQ(GnomeStringList::parse(GnomeStringList::format(tricky)), tricky);
    EXPECT_EQ(GnomeStringList::format({}), "@as []");
    EXPECT_EQ(GnomeStringList::format({"a", "b"}), "['a', 'b']");
}

TEST(GnomeExtensionInstaller, ChoosesTheFormByTheShellVersion) {
    EXPECT_EQ(GnomeExtensionInstaller::parseShellVersion("GNOME Shell 43.9\n"), 43);
    EXPECT_EQ(GnomeExtensionInstaller::parseShellVersion("GNOME Shell 46.alpha"), 46);
    EXPECT_EQ(GnomeExtensionInstaller::parseShellVersion("GNOME Shell 45"), 45);
    EXPECT_EQ(GnomeExtensionInstaller::parseShellVersion("Mutter 43.8"), std::nullopt);
    EXPECT_EQ(GnomeExtensionInstaller::parseShellVersion(""), std::nullopt);
    EXPECT_EQ(GnomeExtensionInstaller::formFor(41), std::nullopt);
    EXPECT_EQ(GnomeExtensionInstaller::formFor(42), "legacy");
    EXPECT_EQ(GnomeExtensionInstaller::formFor(44), "legacy");
    EXPECT_EQ(GnomeExtensionInstaller::formFor(45), "modules");
    EXPECT_EQ(GnomeExtensionInstaller::formFor(48), "modules");
}

TEST(GnomeExtensionInstaller, RefusesAShellNewerThanTheExtensionDeclares) {
    const std::string declared = R"({"uuid": "paneforge@brightfen.com",
                                     "shell-version": ["45", "46", "51", "47.beta"]})";
    EXPECT_EQ(GnomeExtensionInstaller::newestDeclaredVersion(declared), 51);
    EXPECT_EQ(GnomeExtensionInstaller::refusalFor(45, declared), std::nullopt);
    EXPECT_EQ(GnomeExtensionInstaller::refusalFor(51, declared), std::nullopt);
    const std::optional<std::string> refusal = GnomeExtensionInstaller::refusalFor(52, declared);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("GNOME Shell 52 is newer"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("up to GNOME 51"), std::string::npos) << *refusal;
    // Nothing declared or unreadable: nothing to hold against the shell.
    for (const char* text : {"", "{", R"({"shell-version": []})", R"({"shell-version": ["x"]})"})
        EXPECT_EQ(GnomeExtensionInstaller::refusalFor(60, text), std::nullopt) << text;
}

// The extension answers only the program recorded here, compared with /proc/PID/exe of the
// owner of Paneforge's bus name.
TEST(GnomeExtensionInstaller, RecordsTheProgramInTheMetadataAndKeepsTheRest) {
    const std::string metadata = R"({"uuid": "paneforge@brightfen.com",
        "shell-version": ["42", "43"], "settings-schema": "org.gnome.shell.extensions.paneforge"})";
    const Expected<std::string> recorded = GnomeExtensionInstaller::metadataRecordingProgram(
        metadata, "/opt/pane forge/bin/paneforge");
    ASSERT_TRUE(recorded) << recorded.error().description;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(recorded.value())).object();
    EXPECT_EQ(object.value("paneforge-program").toString(), "/opt/pane forge/bin/paneforge");
    EXPECT_EQ(object.value("uuid").toString(), "paneforge@brightfen.com");
    EXPECT_EQ(GnomeExtensionInstaller::newestDeclaredVersion(recorded.value()), 43);
    // Recording again replaces the program.
    const Expected<std::string> again =
        GnomeExtensionInstaller::metadataRecordingProgram(recorded.value(), "/usr/bin/paneforge");
    ASSERT_TRUE(again);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(again.value()))
                  .object()
                  .value("paneforge-program")
                  .toString(),
              "/usr/bin/paneforge");
    for (const std::string broken : {"", "[]", "{\"uuid\": ", "\"text\""})
        EXPECT_FALSE(
            GnomeExtensionInstaller::metadataRecordingProgram(broken, "/usr/bin/paneforge"))
            << broken;
    EXPECT_FALSE(GnomeExtensionInstaller::metadataRecordingProgram(metadata, "bin/paneforge"));
}

TEST(GnomeExtensionInstaller, RecordsTheProgramsPathWhenItWasReplacedWhileRunning) {
    EXPECT_EQ(GnomeExtensionInstaller::programFromExecutableLink("/usr/bin/paneforge"),
              std::filesystem::path("/usr/bin/paneforge"));
    EXPECT_EQ(GnomeExtensionInstaller::programFromExecutableLink("/usr/bin/paneforge (deleted)"),
              std::filesystem::path("/usr/bin/paneforge"));
    const Expected<std::filesystem::path> running = GnomeExtensionInstaller::runningProgram();
    ASSERT_TRUE(running) << running.error().description;
    EXPECT_TRUE(running.value().is_absolute()) << running.value();
    EXPECT_EQ(running.value().filename(), "gnome_install_pieces_tests");
}

struct DataHomeCase {
    const char* name;
    const char* dataHome; // none: unset
    const char* home;
    std::optional<std::string> folder; // none: refused
};

class UserExtensionsFolder : public testing::TestWithParam<DataHomeCase> {};

// A relative folder would be resolved against wherever the command runs: never used.
TEST_P(UserExtensionsFolder, IsAlwaysAnAbsolutePathOrAnError) {
    const DataHomeCase& c = GetParam();
    const Expected<std::filesystem::path> folder =
        GnomeExtensionInstaller::userExtensionsFolder([&](const char* name) -> const char* {
            const std::string_view variable = name;
            return variable == "XDG_DATA_HOME" ? c.dataHome : variable == "HOME" ? c.home : nullptr;
        });
    if (c.folder) {
        ASSERT_TRUE(folder) << folder.error().description;
        EXPECT_EQ(folder.value(), std::filesystem::path(*c.folder));
    } else {
        ASSERT_FALSE(folder) << folder.value();
        EXPECT_NE(folder.error().description.find("HOME"), std::string::npos)
            << folder.error().description;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserExtensionsFolder,
    testing::Values(
        DataHomeCase{"DataHome", "/data", "/home/u", "/data/gnome-shell/extensions"},
        DataHomeCase{"DataHomeWithoutHome", "/data", nullptr, "/data/gnome-shell/extensions"},
        DataHomeCase{"Home", nullptr, "/home/u", "/home/u/.local/share/gnome-shell/extensions"},
        DataHomeCase{"RelativeDataHomeIsIgnored", "data", "/home/u",
                     "/home/u/.local/share/gnome-shell/extensions"},
        DataHomeCase{"EmptyDataHomeIsIgnored", "", "/home/u",
                     "/home/u/.local/share/gnome-shell/extensions"},
        DataHomeCase{"NeitherSet", nullptr, nullptr, std::nullopt},
        DataHomeCase{"EmptyHome", nullptr, "", std::nullopt},
        DataHomeCase{"RelativeHome", nullptr, "home/u", std::nullopt},
        DataHomeCase{"BothRelative", "data", "home/u", std::nullopt},
        DataHomeCase{"DotHome", nullptr, ".", std::nullopt}),
    [](const testing::TestParamInfo<DataHomeCase>& info) { return std::string(info.param.name); });

// The shell binds a shortcut only through a key of the extension's schema: a shortcut Paneforge
// sends without one is logged by the shell and never bound. The agent turns "paneforge-left1_3"
// into the key "paneforge-left1-3".
TEST(GnomeExtensionSchema, HoldsAKeyForEveryShortcutPaneforgeBinds) {
    std::ifstream file(PANEFORGE_GNOME_SCHEMA_FILE);
    ASSERT_TRUE(file) << PANEFORGE_GNOME_SCHEMA_FILE;
    const std::string schema{std::istreambuf_iterator<char>(file), {}};
    const auto keyOf = [](std::string_view name) {
        std::string key = "paneforge-" + std::string(name);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
            return c == '_' ? '-' : static_cast<char>(std::tolower(c));
        });
        return key;
    };
    std::vector<std::string_view> names;
    for (WindowTargetPosition target : TargetPositions::all())
        if (target != WindowTargetPosition::unknown)
            names.push_back(TargetPositions::rawValue(target));
    for (const WindowActions::Entry& entry : WindowActions::kAll)
        names.push_back(entry.rawValue);
    for (std::string_view name : names)
        EXPECT_NE(schema.find("<key name=\"" + keyOf(name) + "\" type=\"as\">"), std::string::npos)
            << "no schema key for the shortcut " << name;
}

} // namespace
