// WindowAction: lookups over the one table of actions.
#include "logic/placement/WindowAction.h"

namespace WindowActions {

namespace {
const Entry& entryOf(WindowAction action) {
    return kAll[static_cast<std::size_t>(action)];
}
static_assert(kAll[static_cast<std::size_t>(WindowAction::previousScreen)].action ==
              WindowAction::previousScreen);
} // namespace

std::string_view rawValue(WindowAction action) {
    return entryOf(action).rawValue;
}

std::string_view titleKey(WindowAction action) {
    return entryOf(action).titleKey;
}

std::optional<WindowAction> fromRawValue(std::string_view text) {
    for (const Entry& entry : kAll)
        if (entry.rawValue == text)
            return entry.action;
    return std::nullopt;
}

} // namespace WindowActions
