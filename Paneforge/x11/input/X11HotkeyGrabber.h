// X11HotkeyGrabber: global hotkeys as passive key grabs on the root window; the only code that
// grabs or ungrabs keys. Runs a hotkey's handler once per press, never on release or auto-repeat.
#pragma once

#include "logic/ports/HotkeyGrabber.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/x11rules/ModifierMapping.h"
#include "x11/connection/X11Connection.h"

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class X11HotkeyGrabber final : public HotkeyGrabber {
public:
    explicit X11HotkeyGrabber(X11Connection& connection);
    X11HotkeyGrabber(const X11HotkeyGrabber&) = delete;
    X11HotkeyGrabber& operator=(const X11HotkeyGrabber&) = delete;
    // Ungrabs everything it grabbed.
    ~X11HotkeyGrabber() override;

    HotkeyId add(const Shortcut& shortcut, std::function<void()> onPress) override;
    void remove(HotkeyId id) override;
    BindingStatus state(HotkeyId id) const override;

    // Reads the modifier map again and grabs every hotkey afresh. Runs by itself after a
    // keyboard mapping change.
    void regrabAll();
    const ModifierMapping& modifierMapping() const { return m_modifiers; }

private:
    using Combination = std::pair<xcb_keycode_t, std::uint16_t>;
    struct Hotkey {
        Shortcut shortcut;
        std::function<void()> onPress;
        // Why the hotkey has no combination; unused while it has one.
        BindingStatus unavailable;
        std::optional<Combination> combination;
    };
    // One per combination, shared by the hotkeys that hold it.
    struct GrabRecord {
        std::string description;
        // The lock variants asked for, and their grab requests until they are checked.
        std::vector<std::uint16_t> lockVariants;
        std::vector<xcb_void_cookie_t> unchecked;
        // Granted variants (all or none once checked).
        std::vector<std::uint16_t> granted;
        BindingStatus status{BindingState::active, {}};
        int users = 0;
    };

    void readModifierMapping();
    void grab(Hotkey& hotkey);
    void release(Hotkey& hotkey);
    // Reads the answers to the grab requests sent so far: one round trip for all of them.
    void checkPendingGrabs() const;
    void ungrabVariants(const Combination& combination, const std::vector<std::uint16_t>& variants);
    void onKeyPress(const xcb_generic_event_t& event);
    void onKeyRelease(const xcb_generic_event_t& event);
    void scheduleRegrab();
    void trace(const std::string& line) const;

    X11Connection& m_connection;
    ModifierMapping m_modifiers = ModifierMapping::conventional();
    std::map<HotkeyId, Hotkey> m_hotkeys;
    // Mutable: the answers to grab requests are read when first needed, also by state().
    mutable std::map<Combination, GrabRecord> m_grabs;
    mutable X11Connection::Subscription m_pendingCheck;
    HotkeyId m_nextId = 1;
    xcb_keycode_t m_minKeycode = 8;
    xcb_keycode_t m_maxKeycode = 255;
    // Auto-repeat: keys held since their press, with the time of their last press or repeat,
    // and the last release (a repeat without detectable auto-repeat is a release and a press
    // with the same time).
    std::map<xcb_keycode_t, xcb_timestamp_t> m_held;
    std::optional<std::pair<xcb_keycode_t, xcb_timestamp_t>> m_lastRelease;
    std::uint8_t m_xkbFirstEvent = 0;
    X11Connection::Subscription m_pressSubscription;
    X11Connection::Subscription m_releaseSubscription;
    X11Connection::Subscription m_mappingSubscription;
    X11Connection::Subscription m_xkbSubscription;
    X11Connection::Subscription m_pendingRegrab;
};
