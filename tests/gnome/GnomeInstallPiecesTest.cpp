// The pieces of the GNOME extension install that need no session: reading and writing GSettings'
// string lists (the user's enabled extensions must survive our edit) and choosing the form of
// the extension from the shell's version.
#include "gnome/GnomeExtensionInstaller.h"
#include "gnome/GnomeStringList.h"

#include <gtest/gtest.h>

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

} // namespace
