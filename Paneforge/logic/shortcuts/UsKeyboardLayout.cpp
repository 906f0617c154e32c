// UsKeyboardLayout: a key whose name is one character types that character, in lower case.
#include "logic/shortcuts/UsKeyboardLayout.h"

#include "logic/shortcuts/VirtualKeyCodes.h"

#include <cctype>

std::optional<char32_t> UsKeyboardLayout::unmodifiedCharacter(std::uint32_t x11Keycode) const {
    const auto code = VirtualKeyCodes::fromX11Keycode(x11Keycode);
    if (!code)
        return std::nullopt;
    const auto key = VirtualKeyCodes::find(*code);
    if (!key || key->name.size() != 1)
        return std::nullopt;
    return static_cast<char32_t>(std::tolower(static_cast<unsigned char>(key->name[0])));
}
