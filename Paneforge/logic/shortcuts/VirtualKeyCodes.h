// VirtualKeyCodes: the one table of recordable keys: the stored virtual key code (a physical key
// position, 0 = where a US layout has A), the evdev code of the same key, and the fixed menu
// character of keys that type none. Knows nothing about the current layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct VirtualKey {
    int virtualKeyCode;
    // linux/input-event-codes.h; the X11 keycode is this plus 8 on every XKB keymap built on
    // the evdev keycodes (Xorg with evdev or libinput, Xvfb, Xwayland).
    int evdevCode;
    std::string_view name;
    // The character a menu shows for keys that type nothing (arrows, function keys, ...); 0 when
    // the character comes from the keyboard layout.
    char32_t fixedCharacter;
};

namespace VirtualKeyCodes {

// Names for the codes the defaults and tests use.
inline constexpr int a = 0;
inline constexpr int s = 1;
inline constexpr int d = 2;
inline constexpr int f = 3;
inline constexpr int x = 7;
inline constexpr int c = 8;
inline constexpr int u = 32;
inline constexpr int i = 34;
inline constexpr int j = 38;
inline constexpr int k = 40;
inline constexpr int returnKey = 36;
inline constexpr int tab = 48;
inline constexpr int space = 49;
inline constexpr int deleteKey = 51;
inline constexpr int escape = 53;
inline constexpr int help = 114;
inline constexpr int forwardDelete = 117;
inline constexpr int leftArrow = 123;
inline constexpr int rightArrow = 124;
inline constexpr int downArrow = 125;
inline constexpr int upArrow = 126;
// 1 to 9 in the top row (not the keypad).
inline constexpr std::array<int, 9> digits = {18, 19, 20, 21, 23, 22, 26, 28, 25};

inline constexpr int kX11KeycodeOffset = 8;

std::span<const VirtualKey> all();

std::optional<VirtualKey> find(int virtualKeyCode);
// The X11 keycode of the key's physical position, or none for a code no key has.
std::optional<std::uint8_t> x11Keycode(int virtualKeyCode);
// The virtual key code of an X11 keycode, or none for a key that cannot be recorded.
std::optional<int> fromX11Keycode(std::uint32_t x11Keycode);

} // namespace VirtualKeyCodes
