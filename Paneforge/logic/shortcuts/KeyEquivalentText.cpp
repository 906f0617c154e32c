// KeyEquivalentText: fixed characters from the key table, the rest from the layout.
#include "logic/shortcuts/KeyEquivalentText.h"

#include "logic/ports/KeyboardLayout.h"
#include "logic/shortcuts/VirtualKeyCodes.h"

namespace KeyEquivalentText {

// A layout's unmodified level is lower case almost everywhere; this covers the scripts whose
// layouts put capitals there (and stays independent of the process locale).
char32_t toLowerCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) // Greek
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

std::string toUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace KeyEquivalentText

std::optional<std::string> keyEquivalentText(const Shortcut& shortcut,
                                             const KeyboardLayout& layout) {
    using namespace KeyEquivalentText;
    const auto key = VirtualKeyCodes::find(shortcut.keyCode());
    if (!key)
        return std::nullopt;
    if (key->fixedCharacter != 0)
        return toUtf8(key->fixedCharacter);
    const auto character = layout.unmodifiedCharacter(
        static_cast<std::uint32_t>(key->evdevCode + VirtualKeyCodes::kX11KeycodeOffset));
    if (!character || *character == 0 || *character >= 0x110000 ||
        (*character >= 0xD800 && *character <= 0xDFFF))
        return std::nullopt;
    return toUtf8(toLowerCase(*character));
}
