// DesktopParts: what differs from one desktop to the next. A desktop's start-up class builds and
// owns the parts; the application session uses them. Everything else is the same everywhere.
#pragma once

#include "logic/desktoprules/WindowManagerQuirks.h"
#include "logic/ports/InputGrabProbe.h"
#include "logic/ports/KeyboardLayout.h"
#include "logic/ports/MouseUpMonitor.h"
#include "logic/ports/OverlayView.h"
#include "logic/ports/PointerLocator.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/ports/StatusMenuView.h"
#include "logic/ports/WindowSystem.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/support/Expected.h"

#include <functional>
#include <memory>
#include <string>

class StatusMenu;
class WindowManager;
class StatusMenuController;

struct DesktopParts {
    WindowSystem& windowSystem;
    const PointerLocator& pointer;
    MouseUpMonitor& mouseUpMonitor;
    OverlayFactory overlayFactory;
    ShortcutBinder& shortcutBinder;
    const KeyboardLayout& keyboardLayout;
    // Who else holds Paneforge's shortcuts, and where the binder counts them as taken.
    InputGrabProbe& grabProbe;
    ShortcutConflicts& shortcutConflicts;
    // "Paneforge can control windows here", asked once launching has finished.
    std::function<bool()> canControlWindows;
    // Finds the desktop whose window manager tiles dragged windows itself, or none; may be empty.
    std::function<void(WindowManagerQuirksTable::DesktopFound)> doubleSnappingDesktop = {};
    // Gets the tray icon docked again when the tray host changes; may be empty.
    std::function<void(StatusMenu&)> watchTrayHost = {};
    // Calls back when the right to control windows may have changed (a window manager came);
    // may be empty.
    std::function<void(std::function<void()>)> onWindowControlMayChange = {};
    // Calls back after a keyboard mapping change, when shortcuts may have been taken; may be
    // empty.
    std::function<void(std::function<void()>)> onKeyboardMappingChanged = {};
    // A menu in place of the tray icon's (GNOME's top bar); null for the tray.
    StatusMenuView* menuView = nullptr;
    // Runs once the menu exists, to connect what the desktop reports to it; may be empty.
    std::function<void(StatusMenuController&)> connectMenu = {};
    // For the guide on GNOME: installs Paneforge's Shell extension, off the interface thread.
    std::function<void(std::function<void(Expected<std::string>)>)> installGnomeExtension = {};
    // Runs once the window manager exists; what it returns is kept until just before the window
    // manager ends. May be empty.
    std::function<std::shared_ptr<void>(WindowManager&)> attachToWindowManager = {};
    // Holds "launching finished" back until what canControlWindows needs has answered, calling
    // the launch then; may be empty (launch at once).
    std::function<void(std::function<void()>)> whenReadyToLaunch = {};
};
