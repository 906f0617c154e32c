// ShortcutText: modifiers in the order desktops list them, then the key's name from the key table.
#include "logic/shortcuts/ShortcutText.h"

#include "logic/shortcuts/VirtualKeyCodes.h"

namespace ShortcutText {

std::string describe(const Shortcut& shortcut) {
    std::string text;
    const std::uint32_t flags = shortcut.modifierFlags();
    if (flags & ModifierFlag::control)
        text += "Ctrl+";
    if (flags & ModifierFlag::alt)
        text += "Alt+";
    if (flags & ModifierFlag::shift)
        text += "Shift+";
    if (flags & ModifierFlag::super)
        text += "Super+";
    if (auto key = VirtualKeyCodes::find(shortcut.keyCode()))
        text += key->name;
    else
        text += "key code " + std::to_string(shortcut.keyCode());
    return text;
}

} // namespace ShortcutText
