// The name a compositor's shortcut settings show for a shortcut key: see the header.
#include "desktops/AgentShortcutTitle.h"

#include "logic/shortcuts/ShortcutKeys.h"

std::string agentShortcutTitle(const Localizer& localizer, const std::string& key) {
    return "Paneforge: " + ShortcutKeys::title(key, [&localizer](const std::string& textKey) {
               return localizer.text(textKey);
           });
}
