// Localization: the lookup rule, the language choice from the environment, and the shipped
// tables themselves (complete, parseable, the same keys in every language).
#include "logic/app/Localizer.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/Translations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

PreferredLanguages::Environment environmentOf(std::map<std::string, std::string> variables) {
    return [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end())
            return std::nullopt;
        return found->second;
    };
}

std::optional<std::string> readShippedTable(const std::string& language) {
    std::ifstream file(std::string(PANEFORGE_TRANSLATIONS_DIR) + "/" + language + ".json");
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(Localizer, MissingKeyShowsTheKeyItselfAndPresentKeyItsText) {
    StringTable table;
    table.insert("Menu.Quit", "Quit Paneforge");
    Localizer localizer("en", table);
    EXPECT_EQ(localizer.text("Menu.Quit"), "Quit Paneforge");
    EXPECT_EQ(localizer.text("Position.Left1_3"), "Position.Left1_3");
    EXPECT_EQ(localizer.text(""), "");
}

TEST(StringTable, RejectsAnythingButAnObjectOfStrings) {
    for (const char* bad : {"", "[]", "\"text\"", "{\"a\": 1}", "{\"a\": null}", "{\"a\": \"b\""})
        EXPECT_FALSE(StringTable::parse(bad).hasValue()) << bad;
    auto good = StringTable::parse(R"({"a": "x", "b": ""})");
    ASSERT_TRUE(good.hasValue());
    EXPECT_EQ(good.value().size(), 2u);
}

struct LanguageCase {
    std::map<std::string, std::string> environment;
    std::string chosen;
};

class LanguageChoice : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FollowsTheGettextOrderOfVariables) {
    const auto preferred =
        PreferredLanguages::fromEnvironment(environmentOf(GetParam().environment));
    EXPECT_EQ(PreferredLanguages::choose(preferred, Translations::shipped()), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageChoice,
    testing::Values(LanguageCase{{}, "en"}, LanguageCase{{{"LANG", "de_DE.UTF-8"}}, "de"},
                    LanguageCase{{{"LANG", "de_AT.UTF-8@euro"}}, "de"},
                    LanguageCase{{{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
                    LanguageCase{{{"LANG", "zh_SG.UTF-8"}}, "zh_CN"},
                    // Traditional Chinese readers get English rather than simplified characters.
                    LanguageCase{{{"LANG", "zh_TW.UTF-8"}}, "en"},
                    LanguageCase{{{"LANG", "fr_FR.UTF-8"}}, "en"},
                    LanguageCase{{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}},
                                 "zh_CN"},
                    LanguageCase{{{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, "de"},
                    // LANGUAGE is a list tried in order, ahead of the locale.
                    LanguageCase{{{"LANGUAGE", "fr:de:en"}, {"LANG", "zh_CN.UTF-8"}}, "de"},
                    LanguageCase{{{"LANGUAGE", "fr"}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
                    LanguageCase{{{"LANGUAGE", "zh"}, {"LANG", "en_US.UTF-8"}}, "zh_CN"},
                    // The C locale asks for untranslated text whatever LANGUAGE says.
                    LanguageCase{{{"LANGUAGE", "de"}, {"LC_ALL", "C"}}, "en"},
                    LanguageCase{{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "en"},
                    LanguageCase{{{"LANG", ""}, {"LANGUAGE", ""}}, "en"}));

TEST(PreferredLanguages, LanguageCodeIsTheLanguagePartOrNoneForTheCLocale) {
    auto fromEnvironment = [](auto environment) {
        return PreferredLanguages::fromEnvironment(environment);
    };
    EXPECT_EQ(
        PreferredLanguages::languageCode(fromEnvironment(environmentOf({{"LANG", "de_DE.UTF-8"}}))),
        "de");
    EXPECT_EQ(PreferredLanguages::languageCode(fromEnvironment(environmentOf({{"LANG", "C"}}))),
              std::nullopt);
    EXPECT_EQ(PreferredLanguages::languageCode(fromEnvironment(environmentOf({}))), std::nullopt);
}

TEST(Translations, DamagedTableFallsBackToEnglishAndSaysSo) {
    std::ostringstream warnings;
    auto reader = [](const std::string& language) -> std::optional<std::string> {
        if (language == "de")
            return std::string("{\"Menu.Quit\": 3}");
        return std::string(R"({"Menu.Quit": "Quit Paneforge"})");
    };
    Localizer localizer = Translations::load({"de_DE"}, reader, warnings);
    EXPECT_EQ(localizer.language(), "en");
    EXPECT_EQ(localizer.text("Menu.Quit"), "Quit Paneforge");
    EXPECT_NE(warnings.str().find("de translation is damaged"), std::string::npos);
}

TEST(Translations, ShippedTablesParseAndHaveTheSameKeysAsEnglish) {
    auto english = StringTable::parse(readShippedTable("en").value_or(""));
    ASSERT_TRUE(english.hasValue());
    for (const std::string& language : Translations::shipped()) {
        auto table = StringTable::parse(readShippedTable(language).value_or(""));
        ASSERT_TRUE(table.hasValue()) << language;
        EXPECT_EQ(table.value().keys(), english.value().keys()) << language;
        for (const std::string& key : table.value().keys())
            EXPECT_FALSE(table.value().find(key)->empty()) << language << " " << key;
    }
}

TEST(Translations, EnglishHasEveryKeyTheProgramLooksUp) {
    auto english = StringTable::parse(readShippedTable("en").value_or("")).value();
    for (const char* key : {"Position.Top",
                            "Position.Bottom",
                            "Position.Left",
                            "Position.Right",
                            "Position.TopLeft",
                            "Position.TopRight",
                            "Position.BottomLeft",
                            "Position.BottomRight",
                            "Position.Left1_3",
                            "Position.Middle1_3",
                            "Position.Right1_3",
                            "Position.Center",
                            "Position.FullScreen",
                            "Position.TileAll",
                            "Menu.Preferences",
                            "Menu.MoreTools",
                            "Menu.CheckUpdate",
                            "Menu.About",
                            "Menu.Help",
                            "Menu.Quit",
                            "Preferences.Title",
                            "Preferences.AutoLaunch",
                            "Preferences.DisplayTarget",
                            "Preferences.AutoCenter",
                            "Help.Desc",
                            "Help.StepTitle",
                            "Help.Step1",
                            "Help.Step2",
                            "Help.Step3",
                            "Help.Step4",
                            "Help.Step4.Sub",
                            "Help.Btn.Finish",
                            "Help.Guide",
                            "About.Accessibility",
                            "CheckUpdate.Msg.NetworkError",
                            "CheckUpdate.Msg.AlreadyLatest",
                            "CheckUpdate.Msg.NewVersion",
                            "CheckUpdate.Msg.IgnoreCurrent"})
        EXPECT_NE(english.find(key), nullptr) << key;
}
