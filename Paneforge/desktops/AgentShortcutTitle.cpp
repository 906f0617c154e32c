// The name a compositor's shortcut settings show for a shortcut key: see the header.
#include "desktops/AgentShortcutTitle.h"

#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/shortcuts/ZoneShortcuts.h"

#include <optional>

std::string agentShortcutTitle(const Localizer& localizer, const std::string& key) {
    if (const ZoneShortcut* row = ZoneShortcuts::find(key))
        return "Paneforge: " + ZoneShortcuts::title(*row, [&localizer](const std::string& textKey) {
                   return localizer.text(textKey);
               });
    std::optional<std::string> textKey;
    if (const auto target = TargetPositions::fromRawValue(key))
        textKey = TargetPositions::localizationKey(*target);
    else if (const auto action = WindowActions::fromRawValue(key))
        textKey = std::string(WindowActions::titleKey(*action));
    return "Paneforge: " + (textKey ? localizer.text(*textKey) : key);
}
