// Shortcut: one global shortcut (a virtual key code and modifier flags) and its stored form;
// decoding never trusts the bytes it is given and never throws.
#pragma once

#include "logic/settings/SettingsStore.h"

#include <cstdint>
#include <optional>

namespace ModifierFlag {
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t alt = 0x80000;
inline constexpr std::uint32_t super = 0x100000;
// The only bits a shortcut keeps.
inline constexpr std::uint32_t mask = shift | control | alt | super;
} // namespace ModifierFlag

// The stored form is a small keyed archive, version 1, all integers little-endian:
//
//   "PFKA"                 4 bytes, magic
//   0x01                   1 byte, format version
//   n, name                1 byte length (1..64) and that many bytes: the archived type, "Shortcut"
//   c                      1 byte, number of entries (1..16)
//   c entries, each:       1 byte key length k (1..64), k bytes of key (printable ASCII),
//                          1 byte type tag 'i', 8 bytes two's-complement signed integer
//
// A Shortcut archive holds the integer entries "KeyCode" (0..127) and "ModifierFlags"
// (0..0xFFFFFFFF, masked on decoding). Entries may come in any order; entries with other keys
// are skipped so that a later version can add some. Anything else (bad magic or version,
// another type, a truncated entry, a duplicate key, an unknown tag, bytes after the last entry,
// a missing entry, a value out of range) decodes to no shortcut.
class Shortcut {
public:
    static constexpr int kMaxKeyCode = 127;

    // Bits outside ModifierFlag::mask are dropped.
    Shortcut(int keyCode, std::uint32_t modifierFlags)
        : m_keyCode(keyCode)
        , m_modifierFlags(modifierFlags & ModifierFlag::mask) {}

    int keyCode() const { return m_keyCode; }
    std::uint32_t modifierFlags() const { return m_modifierFlags; }

    SettingsData archived() const;
    static std::optional<Shortcut> fromArchive(const SettingsData& data);

    bool operator==(const Shortcut&) const = default;

private:
    int m_keyCode;
    std::uint32_t m_modifierFlags;
};
