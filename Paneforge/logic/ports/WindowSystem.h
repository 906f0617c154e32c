// WindowSystem: what the window manager needs of the desktop's windows, screens and applications.
// Screens are in screen space (y up, primary's lower-left at the origin), window frames in window
// space. Every completion and every event handler runs on the main thread.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/support/Expected.h"
#include "logic/zones/MonitorIdentity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScreenRef {
public:
    virtual ~ScreenRef() = default;
    virtual Rect frame() const = 0;
    // The screen without panels and docks; current when read.
    virtual Rect visibleFrame() const = 0;
    // Same physical screen.
    virtual bool sameScreen(const ScreenRef& other) const = 0;
    virtual std::string description() const = 0;
    // Who the screen is beyond where it is: its connector and, where the display server passes
    // them on, the monitor's make, model and serial.
    virtual MonitorIdentity identity() const = 0;
};
using ScreenPtr = std::shared_ptr<ScreenRef>;

class WindowRef {
public:
    virtual ~WindowRef() = default;
    virtual Rect frame() const = 0;
    // Asynchronous move and resize; completes with the frame read back afterwards, or an error.
    // The frame-changed events it causes carry external = false.
    virtual void setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) = 0;
    virtual std::string title() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isValid() const = 0;
    // The screen with the largest intersection with frame() (first in screen order on a tie),
    // or null when the window intersects no screen.
    virtual ScreenPtr screen() const = 0;
    virtual bool sameWindow(const WindowRef& other) const = 0;
    // The identifier of the window's application on this desktop (the WM_CLASS class on X11, the
    // app id on Wayland): what the list of applications Paneforge leaves alone names. None when
    // the window has none.
    virtual std::optional<std::string> applicationId() const = 0;
};
using WindowPtr = std::shared_ptr<WindowRef>;

class AppRef {
public:
    virtual ~AppRef() = default;
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual WindowPtr mainWindow() const = 0;
    virtual bool sameApp(const AppRef& other) const = 0;
};
using AppPtr = std::shared_ptr<AppRef>;

struct WindowCreatedEvent {
    bool external = true;
    WindowPtr window;
};
struct WindowDestroyedEvent {
    bool external = true;
    WindowPtr window;
};
struct WindowFrameChangedEvent {
    bool external = true;
    WindowPtr window;
    Rect oldFrame;
    Rect newFrame;
};
struct MainWindowChangedEvent {
    bool external = true;
    AppPtr app;
    WindowPtr oldMainWindow;
    WindowPtr newMainWindow;
};
struct FrontmostAppChangedEvent {
    bool external = true;
    AppPtr oldApp;
    AppPtr newApp;
};
struct ScreenLayoutChangedEvent {
    bool external = true;
    std::vector<ScreenPtr> added;
    std::vector<ScreenPtr> removed;
    std::vector<ScreenPtr> changed;
    std::vector<ScreenPtr> unchanged;
};

class WindowSystem {
public:
    template <typename Event> using Handler = std::function<void(const Event&)>;

    virtual ~WindowSystem() = default;

    // Name printed in the fatal start-up line.
    virtual std::string layerName() const = 0;
    // Asynchronous; the completion runs once, on the main thread.
    virtual void start(std::function<void(Expected<Done>)> completion) = 0;

    // Read afresh at each call; the primary screen first.
    virtual std::vector<ScreenPtr> screens() const = 0;
    virtual std::vector<WindowPtr> allWindows() const = 0;
    virtual AppPtr frontmostApp() const = 0;
    // The window the user works in (the focused window of the frontmost application), or none
    // when this window system cannot tell.
    virtual WindowPtr activeWindow() const { return nullptr; }

    // One handler per kind; subscribing again replaces it.
    virtual void onWindowCreated(Handler<WindowCreatedEvent> handler) = 0;
    virtual void onWindowDestroyed(Handler<WindowDestroyedEvent> handler) = 0;
    virtual void onWindowFrameChanged(Handler<WindowFrameChangedEvent> handler) = 0;
    virtual void onMainWindowChanged(Handler<MainWindowChangedEvent> handler) = 0;
    virtual void onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> handler) = 0;
    virtual void onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> handler) = 0;
};
