// WindowAction: the lookup by raw value over the one table of actions.
#include "logic/placement/WindowAction.h"

namespace WindowActions {

std::optional<WindowAction> fromRawValue(std::string_view text) {
    for (const Entry& entry : kAll)
        if (entry.rawValue == text)
            return entry.action;
    return std::nullopt;
}

} // namespace WindowActions
