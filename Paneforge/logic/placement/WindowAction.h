// WindowAction: what Paneforge does to the current window besides putting it on a target: give
// back the frame it had before Paneforge first placed it, or move it to the next or previous
// monitor. The raw value is the shortcut's settings key, the command-line name and the usage
// event's "position"; the table below is the one list of them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class WindowAction {
    restore,
    nextScreen,
    previousScreen,
};

namespace WindowActions {

struct Entry {
    WindowAction action;
    std::string_view rawValue;
    std::string_view titleKey;
};

inline constexpr std::array<Entry, 3> kAll{{
    {WindowAction::restore, "restore", "Action.Restore"},
    {WindowAction::nextScreen, "nextScreen", "Action.NextScreen"},
    {WindowAction::previousScreen, "previousScreen", "Action.PreviousScreen"},
}};

constexpr std::string_view rawValue(WindowAction action) {
    return kAll[static_cast<std::size_t>(action)].rawValue;
}
constexpr std::string_view titleKey(WindowAction action) {
    return kAll[static_cast<std::size_t>(action)].titleKey;
}
static_assert(kAll[static_cast<std::size_t>(WindowAction::previousScreen)].action ==
              WindowAction::previousScreen);
// Exact, case-sensitive match.
std::optional<WindowAction> fromRawValue(std::string_view text);

} // namespace WindowActions
