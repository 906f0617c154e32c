// ShortcutKeyText: a stored shortcut in the forms desktops' shortcut services take: Qt's
// portable text ("Ctrl+Alt+Left") and Qt's key code with modifiers (KDE's shortcut service).
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <optional>
#include <string>

namespace ShortcutKeyText {

// None for a key that has no portable name (keypad keys, keys of other layouts).
std::optional<std::string> portableText(const Shortcut& shortcut);
std::optional<int> qtKeyCombination(const Shortcut& shortcut);

} // namespace ShortcutKeyText
