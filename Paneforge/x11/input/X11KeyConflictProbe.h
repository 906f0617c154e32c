// X11KeyConflictProbe: finds combinations a window manager holds through XInput 2 passive grabs
// (mutter does), which a core grab does not conflict with: the core grab "succeeds" and the
// presses still go to the window manager. Probes with a passive grab of its own and lets go at
// once; also tells when the keyboard mapping changed, so the caller can probe again.
//
// While a probe's grab is in place, a press of that combination goes to the probe, not to the
// hotkey's core grab. A combination already probed with the same keycode and modifiers is
// therefore answered from that probe: a mapping change that moves none of the shortcuts grabs
// nothing, and a press right after it reaches Paneforge.
#pragma once

#include "logic/desktoprules/ModifierMapping.h"
#include "logic/ports/InputGrabProbe.h"
#include "x11/connection/X11Connection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class X11KeyConflictProbe final : public InputGrabProbe {
public:
    // modifiers: the modifier map the hotkeys are grabbed with, asked at each probe.
    X11KeyConflictProbe(X11Connection& connection, std::function<ModifierMapping()> modifiers);
    X11KeyConflictProbe(const X11KeyConflictProbe&) = delete;
    X11KeyConflictProbe& operator=(const X11KeyConflictProbe&) = delete;

    std::vector<std::string> holders(const std::vector<Shortcut>& shortcuts) override;

    // Runs once after each burst of keyboard mapping changes, after the hotkeys were grabbed
    // again (their regrab runs as soon as the burst is over).
    void onKeyboardMappingChanged(std::function<void()> callback);

private:
    std::string windowManagerName();
    void scheduleMappingCallback();

    // A combination as the server sees it: keycode and every lock variant of its modifiers.
    using Combination = std::pair<std::uint32_t, std::vector<std::uint32_t>>;

    X11Connection& m_connection;
    std::map<Combination, std::string> m_knownHolders;
    std::function<ModifierMapping()> m_modifiers;
    std::function<void()> m_onMappingChanged;
    X11Connection::Subscription m_mappingSubscription;
    X11Connection::Subscription m_xkbSubscription;
    X11Connection::Subscription m_pendingCallback;
};
