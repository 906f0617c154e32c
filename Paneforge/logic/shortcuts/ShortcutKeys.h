// ShortcutKeys: every shortcut key Paneforge has (the placements', the actions', the zone
// shortcuts'), the title each goes by, and which other key already holds a combination, so a
// combination is never recorded for two of Paneforge's own shortcuts.
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

namespace ShortcutKeys {

// The placements' in the order of their default table, the actions', the zone shortcuts'.
const std::vector<std::string_view>& all();

// The title in the user's language ("Left Half", "Move to Zone 3"); the key itself for a key
// that is none of Paneforge's.
std::string title(std::string_view key,
                  const std::function<std::string(const std::string&)>& localize);

// The first key other than `except` whose shortcut in force (stored, else its default) is this
// combination; none when no other has it.
std::optional<std::string_view> holderOf(const SettingsStore& settings, const Shortcut& shortcut,
                                         std::string_view except);

} // namespace ShortcutKeys
