// WindowManagerQuirks: the table, measured on each manager with its default settings.
#include "logic/desktoprules/WindowManagerQuirks.h"

namespace {

using Store = DesktopSetting::Store;

const WindowManagerQuirks kQuirks[] = {
    // Xfce: tiles a window dragged to an edge ("tile_on_move", on by default).
    {"Xfwm4", "Xfce", {Store::xfconf, "xfwm4", "/general/tile_on_move", true}},
    // MATE: marco's "allow-tiling" (on by default).
    {"Metacity (Marco)",
     "MATE",
     {Store::gsettings, "org.mate.Marco.general", "allow-tiling", true}},
    // GNOME: mutter's edge tiling (off in mutter's own schema, on in a GNOME session, which
    // overrides it for XDG_CURRENT_DESKTOP=GNOME).
    {"Mutter", "GNOME", {Store::gsettings, "org.gnome.mutter", "edge-tiling", true}, 400},
    // KDE Plasma: quick tiling when a window touches a screen edge (on by default); a drop with
    // Shift held goes into KWin's own tiles.
    {"KWin",
     "KDE Plasma",
     {Store::kconfig, "kwinrc", "Windows/ElectricBorderTiling", true},
     0,
     true},
    // Cinnamon: muffin's edge tiling (on by default).
    {"Mutter (Muffin)",
     "Cinnamon",
     {Store::gsettings, "org.cinnamon.muffin", "edge-tiling", true},
     400},
};

} // namespace

namespace WindowManagerQuirksTable {

const WindowManagerQuirks* find(std::string_view checkName) {
    for (const WindowManagerQuirks& quirks : kQuirks) {
        if (quirks.checkName == checkName)
            return &quirks;
    }
    return nullptr;
}

void doubleSnappingDesktop(std::string_view checkName, const SettingReader& read,
                           DesktopFound done) {
    const WindowManagerQuirks* quirks = find(checkName);
    if (quirks == nullptr || quirks->dragTiling.store == Store::none) {
        done(std::nullopt);
        return;
    }
    const auto judge = [quirks, done = std::move(done)](std::optional<bool> on) {
        if (!on.value_or(quirks->dragTiling.onByDefault))
            done(std::nullopt);
        else
            done(std::string(quirks->desktop));
    };
    if (read)
        read(quirks->dragTiling, judge);
    else
        judge(std::nullopt);
}

} // namespace WindowManagerQuirksTable
