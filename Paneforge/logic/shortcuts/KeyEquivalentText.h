// KeyEquivalentText: the key text a menu item shows for a shortcut; decides nothing about the
// modifiers, which the menu shows from the shortcut's flags as they are.
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <optional>
#include <string>

class KeyboardLayout;

// UTF-8. Arrows, function and editing keys give their fixed character (Up U+F700, F1 U+F704,
// Return U+000D, ...); any other key gives what it types in the current layout without
// modifiers, in lower case. None for a key code no key has, or a key that types nothing.
std::optional<std::string> keyEquivalentText(const Shortcut& shortcut,
                                             const KeyboardLayout& layout);

namespace KeyEquivalentText {

char32_t toLowerCase(char32_t character);
std::string toUtf8(char32_t character);

} // namespace KeyEquivalentText
