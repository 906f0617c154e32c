// UsKeyboardLayout: what keys type on a US layout, from the key table alone. For desktops where
// Paneforge cannot read the active layout (a Wayland session, where the compositor owns it):
// menus then show the US letter of a key rather than none.
#pragma once

#include "logic/ports/KeyboardLayout.h"

class UsKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<char32_t> unmodifiedCharacter(std::uint32_t x11Keycode) const override;
};
