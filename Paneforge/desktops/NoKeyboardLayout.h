// NoKeyboardLayout: used when the keyboard extension cannot be read: menus then show no letter
// keys, which is better than showing the wrong ones.
#pragma once

#include "logic/ports/KeyboardLayout.h"

class NoKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<char32_t> unmodifiedCharacter(std::uint32_t) const override {
        return std::nullopt;
    }
};
