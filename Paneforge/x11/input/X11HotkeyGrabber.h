// X11HotkeyGrabber: global hotkeys as passive key grabs on the root window; the only code that
// grabs or ungrabs keys. Runs a hotkey's handler once per press, never on release or auto-repeat.
#pragma once

#include "logic/desktoprules/ModifierMapping.h"
#include "logic/ports/HotkeyGrabber.h"
#include "logic/shortcuts/Shortcut.h"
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

    // Reads the modifier map again and works out the grabs it asks for: a combination asked for
    // as before keeps its grabs untouched; for the others the new grabs are taken before the old
    // ones are released, so a shortcut is never without a grab. Runs by itself after a keyboard
    // mapping change.
    void regrabChanged();
    const ModifierMapping& modifierMapping() const { return m_modifiers; }
    // Grab and ungrab requests sent so far, and keyboard mapping changes handled.
    std::uint64_t keyGrabRequests() const { return m_keyGrabRequests; }
    std::uint64_t mappingChangesHandled() const { return m_mappingChangesHandled; }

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
        // The lock variants asked for.
        std::vector<std::uint16_t> lockVariants;
        // Variants requested and not checked yet, with their requests.
        std::vector<std::uint16_t> requested;
        std::vector<xcb_void_cookie_t> unchecked;
        // Granted variants (all or none once checked).
        std::vector<std::uint16_t> granted;
        BindingStatus status{BindingState::active, {}};
        int users = 0;
    };

    void readModifierMapping();
    // The combination a shortcut is grabbed as under the current mapping, or why there is none.
    std::optional<Combination> combinationOf(const Shortcut& shortcut,
                                             BindingStatus& unavailable) const;
    void grab(Hotkey& hotkey);
    void requestVariants(const Combination& combination, GrabRecord& grab,
                         const std::vector<std::uint16_t>& variants);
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
    mutable std::uint64_t m_keyGrabRequests = 0;
    std::uint64_t m_mappingChangesHandled = 0;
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
