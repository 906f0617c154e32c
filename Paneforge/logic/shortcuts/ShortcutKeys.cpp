// ShortcutKeys: over the three tables; declares no key of its own.
#include "logic/shortcuts/ShortcutKeys.h"

#include "logic/placement/WindowAction.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/ZoneShortcuts.h"

namespace ShortcutKeys {

// Joins the placement, action and zone tables into one key list and answers questions across it.
// all() builds the list on first use and returns the same vector afterwards; holderOf() walks it
// in that order, so the earliest key wins when several share a combination. title() asks each
// table in turn instead.
const std::vector<std::string_view>& all() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> list;
        for (const auto& row : ShortcutManager::defaultShortcuts())
            list.push_back(SettingsKeys::shortcutKey(row.target).name);
        for (const WindowActions::Entry& entry : WindowActions::kAll)
            list.push_back(entry.rawValue);
        for (const ZoneShortcut& row : ZoneShortcuts::all())
            list.push_back(row.key);
        return list;
    }();
    return keys;
}

// A target without a localization key falls through to the later lookups rather than ending the
// search.
std::string title(std::string_view key,
                  const std::function<std::string(const std::string&)>& localize) {
    if (const auto target = TargetPositions::fromRawValue(key))
        if (const auto textKey = TargetPositions::localizationKey(*target))
            return localize(*textKey);
    if (const auto action = WindowActions::fromRawValue(key))
        return localize(std::string(WindowActions::titleKey(*action)));
    if (const ZoneShortcut* row = ZoneShortcuts::find(key))
        return ZoneShortcuts::title(*row, localize);
    return std::string(key);
}

std::optional<std::string_view> holderOf(const SettingsStore& settings, const Shortcut& shortcut,
                                         std::string_view except) {
    for (const std::string_view key : all()) {
        if (key == except)
            continue;
        const auto data = settings.dataForKey(key);
        // A stored value that does not decode gives an empty optional, which is unequal to any
        // real shortcut, so that key is passed over.
        if (data && Shortcut::fromArchive(*data) == shortcut)
            return key;
    }
    return std::nullopt;
}

} // namespace ShortcutKeys
