// WindowAction: what Paneforge does to the current window besides putting it on a target: give
// back the frame it had before Paneforge first placed it, or move it to the next or previous
// monitor. The raw value is the shortcut's settings key, the command-line name and the usage
// event's "position"; the table below is the one list of them.
#pragma once

#include <array>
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

std::string_view rawValue(WindowAction action);
std::string_view titleKey(WindowAction action);
// Exact, case-sensitive match.
std::optional<WindowAction> fromRawValue(std::string_view text);

} // namespace WindowActions
