// ModifierMapping: which X modifier bits carry Shift, Control, Alt, Super and the three locks,
// worked out from the server's modifier map; never assumes Mod1 is Alt or Mod2 is Num Lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ModifierMapping {
public:
    // X keysyms the mapping looks for (X11/keysymdef.h).
    static constexpr std::uint32_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3,
                                   kControlR = 0xffe4, kCapsLock = 0xffe5, kShiftLock = 0xffe6,
                                   kMetaL = 0xffe7, kMetaR = 0xffe8, kAltL = 0xffe9, kAltR = 0xffea,
                                   kSuperL = 0xffeb, kSuperR = 0xffec, kNumLock = 0xff7f,
                                   kScrollLock = 0xff14;
    // The core protocol's masks: Shift, Lock, Control, Mod1 ... Mod5.
    static constexpr std::uint16_t kShiftMask = 1 << 0, kLockMask = 1 << 1, kControlMask = 1 << 2;

    // keysymsOfModifier[i]: every keysym of every keycode the server lists for modifier i, in the
    // core order Shift, Lock, Control, Mod1 ... Mod5.
    static ModifierMapping
    fromKeysyms(const std::array<std::vector<std::uint32_t>, 8>& keysymsOfModifier);
    // US-like mapping (Mod1 Alt, Mod2 Num Lock, Mod4 Super, Scroll Lock unmapped), for callers
    // that have no modifier map yet.
    static ModifierMapping conventional();

    // The X modifier mask of a shortcut's flags; none when a flag's modifier is on no key.
    std::optional<std::uint16_t> xModifiers(std::uint32_t modifierFlags) const;
    // Every combination of the lock modifiers (the empty one first) that a grab must be repeated
    // for, so the shortcut works with Caps, Num or Scroll Lock on.
    std::vector<std::uint16_t> lockVariants() const;
    // The bits of a key event's state that say which shortcut modifiers are held (locks and
    // buttons removed).
    std::uint16_t shortcutBits(std::uint16_t eventState) const;

    std::uint16_t alt() const { return m_alt; }
    std::uint16_t super() const { return m_super; }
    std::uint16_t numLock() const { return m_numLock; }
    std::uint16_t scrollLock() const { return m_scrollLock; }
    std::string describe() const;

private:
    std::uint16_t m_alt = 0;
    std::uint16_t m_super = 0;
    std::uint16_t m_capsLock = kLockMask;
    std::uint16_t m_numLock = 0;
    std::uint16_t m_scrollLock = 0;
};
