// FakeKeyboardLayout: a keyboard layout given as a keycode-to-character table.
#pragma once

#include "logic/ports/KeyboardLayout.h"

#include <map>

class FakeKeyboardLayout : public KeyboardLayout {
public:
    std::optional<char32_t> unmodifiedCharacter(std::uint32_t x11Keycode) const override {
        auto it = characters.find(x11Keycode);
        if (it == characters.end())
            return std::nullopt;
        return it->second;
    }
    std::map<std::uint32_t, char32_t> characters;
};
