// UiContext: what Paneforge's own windows need, gathered once by main and passed to each window.
// References only; owns nothing.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/settings/ExcludedApplications.h"
#include "logic/support/Expected.h"
#include "logic/zones/MonitorIdentity.h"
#include "logic/zones/PresentMonitor.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class KeyboardLayout;
class LaunchAtLogin;
class LayoutStore;
class Localizer;
class ProcessLauncher;
class SettingsStore;
class ShortcutBinder;
class TraceLog;
class UsageReporter;

// A monitor's frame and its visible frame (without panels and docks), in screen space as the
// window system gives them.
struct MonitorArea {
    Rect frame;
    Rect visibleFrame;
};

struct UiContext {
    SettingsStore& settings;
    const Localizer& localizer;
    UsageReporter& usage;
    LaunchAtLogin& launchAtLogin;
    const KeyboardLayout& keyboardLayout;
    const TraceLog& trace;
    ProcessLauncher& processLauncher;
    // Asked whether a shortcut's combination is held by another program; may be null.
    const ShortcutBinder* shortcutBinder;
    // The running executable, for the relaunch.
    std::string executablePath;
    // Ends the application through the normal path.
    std::function<void()> quit;
    // The applications with windows open now, for the list of those Paneforge leaves alone;
    // may be empty (no window system).
    std::function<std::vector<RunningApplication>()> runningApplications;
    // Finds the desktop whose window manager tiles dragged windows itself (a drop there snaps
    // twice), or none, and hands it over when known (the desktop's tool may take a while); may
    // be null.
    std::function<void(std::function<void(std::optional<std::string>)>)> doubleSnappingDesktop;
    // On GNOME (Wayland): installs and enables Paneforge's Shell extension away from the
    // interface thread, handing over the lines to show when done (on the interface thread). Set
    // only there; the guide then explains that way and offers it instead of a restart.
    std::function<void(std::function<void(Expected<std::string>)>)> installGnomeExtension;
    // The zone layouts the window manager reads, for the preferences' layouts; null where there
    // are none (the preferences then have no layouts section).
    LayoutStore* layouts = nullptr;
    // The monitors present now, by identity, in the window system's order; may be empty.
    std::function<std::vector<MonitorIdentity>()> presentMonitors = {};
    // The frame and visible frame of a present monitor, or none; may be null (the zone editor
    // then takes the whole monitor as visible).
    std::function<std::optional<MonitorArea>(const MonitorIdentity&)> monitorArea = {};
    // The same monitors with their frames, for drawing them in their arrangement; may be empty.
    std::function<std::vector<PresentMonitor>()> presentMonitorFrames = {};
    // Opens the one layout manager window (raised when open); may be empty.
    std::function<void()> openLayoutManager = {};
    // Opens a layout in the zone editor on a monitor; false when it cannot (no such layout, no
    // screen showing the monitor). May be empty: nothing can be edited.
    std::function<bool(const std::string& layout, const MonitorIdentity& monitor)> editLayout = {};
};
