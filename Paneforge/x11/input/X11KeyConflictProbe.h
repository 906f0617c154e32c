// X11KeyConflictProbe: finds combinations a window manager holds through XInput 2 passive grabs
// (mutter does), which a core grab does not conflict with: the core grab "succeeds" and the
// presses still go to the window manager. Probes with a passive grab of its own and lets go at
// once; also tells when the keyboard mapping changed, so the caller can probe again.
#pragma once

#include "logic/ports/InputGrabProbe.h"
#include "logic/x11rules/ModifierMapping.h"
#include "x11/connection/X11Connection.h"

#include <functional>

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

    X11Connection& m_connection;
    std::function<ModifierMapping()> m_modifiers;
    std::function<void()> m_onMappingChanged;
    X11Connection::Subscription m_mappingSubscription;
    X11Connection::Subscription m_xkbSubscription;
    X11Connection::Subscription m_pendingCallback;
};
