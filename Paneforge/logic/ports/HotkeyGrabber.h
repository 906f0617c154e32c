// HotkeyGrabber: system-wide grabs of key combinations; knows nothing about settings keys.
#pragma once

#include "logic/ports/ShortcutBinder.h"

#include <cstdint>
#include <functional>

class Shortcut;

class HotkeyGrabber {
public:
    using HotkeyId = std::uint64_t;

    virtual ~HotkeyGrabber() = default;
    // Grabs the combination now and keeps it grabbed (across keyboard mapping changes) until
    // remove(). Always returns an id; state() tells whether the grab is in force.
    virtual HotkeyId add(const Shortcut& shortcut, std::function<void()> onPress) = 0;
    virtual void remove(HotkeyId id) = 0;
    // active, taken or unavailable, with a reason for the last two.
    virtual BindingStatus state(HotkeyId id) const = 0;
};
