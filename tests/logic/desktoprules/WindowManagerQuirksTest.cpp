// WindowManagerQuirks: which desktops snap a dropped window themselves, read from their own
// settings (a fake reader here), their defaults when a setting cannot be read.
#include "logic/desktoprules/WindowManagerQuirks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using WindowManagerQuirksTable::doubleSnappingDesktop;

TEST(WindowManagerQuirks, TheDesktopsOwnDragTilingIsReadFromItsSettings) {
    struct Case {
        const char* checkName;
        // The setting's value as the desktop has it; none: unreadable.
        std::optional<bool> setting;
        std::optional<std::string> desktop;
    };
    const Case cases[] = {
        {"Xfwm4", true, "Xfce"},
        {"Xfwm4", false, std::nullopt},
        {"Xfwm4", std::nullopt, "Xfce"},
        {"Mutter", true, "GNOME"},
        {"Mutter", false, std::nullopt},
        {"KWin", std::nullopt, "KDE Plasma"},
        {"Mutter (Muffin)", false, std::nullopt},
        {"Metacity (Marco)", true, "MATE"},
        {"Openbox", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkName) + " " +
                     (c.setting ? (*c.setting ? "on" : "off") : "unreadable"));
        std::vector<DesktopSetting> asked;
        // The reader answers later, as the desktop's tool does: nothing is decided before.
        std::vector<WindowManagerQuirksTable::SettingRead> pending;
        std::vector<std::optional<std::string>> results;
        doubleSnappingDesktop(
            c.checkName,
            [&](const DesktopSetting& s, WindowManagerQuirksTable::SettingRead answer) {
                asked.push_back(s);
                pending.push_back(std::move(answer));
            },
            [&](std::optional<std::string> desktop) { results.push_back(std::move(desktop)); });
        for (auto& answer : pending) {
            EXPECT_TRUE(results.empty());
            answer(c.setting);
        }
        EXPECT_EQ(results, (std::vector<std::optional<std::string>>{c.desktop}));
    }
}

} // namespace
