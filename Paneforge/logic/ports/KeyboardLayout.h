// KeyboardLayout: what a key types in the keyboard layout now in use; read-only, no side effects.
#pragma once

#include <cstdint>
#include <optional>

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The character the key with this X11 keycode types in the active layout with no modifier
    // held; none when it types no character or the keycode has no key.
    virtual std::optional<char32_t> unmodifiedCharacter(std::uint32_t x11Keycode) const = 0;
};
