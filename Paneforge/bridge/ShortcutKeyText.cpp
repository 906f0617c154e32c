// ShortcutKeyText: the key's Qt name comes from one table beside its Qt key code; letters,
// digits and punctuation are their own names and codes.
#include "bridge/ShortcutKeyText.h"

#include "logic/shortcuts/VirtualKeyCodes.h"

#include <QtCore/qnamespace.h>

#include <array>
#include <string_view>

namespace {

struct NamedKey {
    std::string_view virtualKeyName; // as VirtualKeyCodes names it
    std::string_view portableName;   // as QKeySequence::PortableText writes it
    int qtKey;
};

// clang-format off
constexpr std::array kNamedKeys = std::to_array<NamedKey>({
    {"Return", "Return", Qt::Key_Return},   {"Tab", "Tab", Qt::Key_Tab},
    {"Space", "Space", Qt::Key_Space},      {"Delete", "Backspace", Qt::Key_Backspace},
    {"Escape", "Esc", Qt::Key_Escape},      {"Forward Delete", "Del", Qt::Key_Delete},
    {"Help", "Help", Qt::Key_Help},         {"Home", "Home", Qt::Key_Home},
    {"End", "End", Qt::Key_End},            {"Page Up", "PgUp", Qt::Key_PageUp},
    {"Page Down", "PgDown", Qt::Key_PageDown},
    {"Up", "Up", Qt::Key_Up},               {"Down", "Down", Qt::Key_Down},
    {"Left", "Left", Qt::Key_Left},         {"Right", "Right", Qt::Key_Right},
});
// clang-format on

struct Key {
    std::string name;
    int qtKey;
};

std::optional<Key> keyOf(int virtualKeyCode) {
    const auto key = VirtualKeyCodes::find(virtualKeyCode);
    if (!key)
        return std::nullopt;
    for (const NamedKey& named : kNamedKeys)
        if (named.virtualKeyName == key->name)
            return Key{std::string(named.portableName), named.qtKey};
    // F1..F19
    if (key->name.size() >= 2 && key->name[0] == 'F' && key->name[1] >= '1' &&
        key->name[1] <= '9') {
        const int number = std::stoi(std::string(key->name.substr(1)));
        return Key{std::string(key->name), Qt::Key_F1 + number - 1};
    }
    // One printable character: letters, digits, punctuation are their own Qt key.
    if (key->name.size() == 1)
        return Key{std::string(key->name), static_cast<unsigned char>(key->name[0])};
    return std::nullopt;
}

} // namespace

namespace ShortcutKeyText {

std::optional<std::string> portableText(const Shortcut& shortcut) {
    const auto key = keyOf(shortcut.keyCode());
    if (!key)
        return std::nullopt;
    std::string text;
    const std::uint32_t flags = shortcut.modifierFlags();
    // Qt's order: Meta, Ctrl, Alt, Shift.
    if (flags & ModifierFlag::super)
        text += "Meta+";
    if (flags & ModifierFlag::control)
        text += "Ctrl+";
    if (flags & ModifierFlag::alt)
        text += "Alt+";
    if (flags & ModifierFlag::shift)
        text += "Shift+";
    return text + key->name;
}

std::optional<int> qtKeyCombination(const Shortcut& shortcut) {
    const auto key = keyOf(shortcut.keyCode());
    if (!key)
        return std::nullopt;
    int combination = key->qtKey;
    const std::uint32_t flags = shortcut.modifierFlags();
    if (flags & ModifierFlag::super)
        combination |= Qt::META;
    if (flags & ModifierFlag::control)
        combination |= Qt::CTRL;
    if (flags & ModifierFlag::alt)
        combination |= Qt::ALT;
    if (flags & ModifierFlag::shift)
        combination |= Qt::SHIFT;
    return combination;
}

} // namespace ShortcutKeyText
