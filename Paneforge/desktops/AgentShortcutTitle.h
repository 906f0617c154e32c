// The name a compositor's shortcut settings show for one of Paneforge's shortcut keys: a
// placement's, an action's or a zone shortcut's title in the user's language.
#pragma once

#include "logic/app/Localizer.h"

#include <string>

std::string agentShortcutTitle(const Localizer& localizer, const std::string& key);
