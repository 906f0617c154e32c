// WindowManager: tracks the window that placements act on, applies placements and tile-all, and
// snaps dragged windows. Talks to the desktop only through the platform interfaces it is given.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/ports/MouseUpMonitor.h"
#include "logic/ports/OverlayView.h"
#include "logic/ports/WindowSystem.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PointerLocator;
class SettingsStore;
class TraceLog;
class UsageReporter;

class WindowManager {
public:
    struct Dependencies {
        WindowSystem& windowSystem;
        SettingsStore& settings;
        UsageReporter& usage;
        const TraceLog& trace;
        const PointerLocator& pointer;
        MouseUpMonitor& mouseUpMonitor;
        // Makes the drag preview on first use; may be empty where no preview can be shown.
        OverlayFactory overlayFactory;
        // Where the fatal start-up line goes (standard output in the program).
        std::ostream& output;
        // Asks the application to end normally; the window system could not start.
        std::function<void()> terminate;
    };

    explicit WindowManager(Dependencies dependencies);
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    ~WindowManager();

    // Starts the window system; the event handlers are subscribed once it is ready.
    void start();

    // Places the current window at a region target on its screen. Records "ChangeWindow" first.
    void applyPlacement(WindowTargetPosition target);
    // Tiles every screen's windows in two columns. Records "ChangeWindow" "tileAll" first.
    void tileAllWindows();

    // The screen a window belongs to: its centre's screen, else the leftmost or rightmost screen
    // when it sticks out beyond the desktop's left or right edge, else none.
    ScreenPtr screenOfWindow(const WindowRef& window) const;
    ScreenPtr leftmostScreen() const;
    ScreenPtr rightmostScreen() const;
    // Brings baseY up to date from the current screens and returns it.
    double windowSpaceOffset();

    // Drag snapping.
    WindowTargetPosition targetUnderPointer();
    void updateOverlay();
    void startMouseMonitor();
    void stopMouseMonitor();
    void applyDropTarget();

    bool isReady() const { return m_windowSystemReady; }
    bool isManipulating() const { return m_isManipulating; }
    double baseY() const { return m_baseY; }
    const WindowPtr& currentWindow() const { return m_currentWindow; }
    const ScreenPtr& currentScreen() const { return m_currentScreen; }
    std::optional<WindowTargetPosition> currentWindowTargetPosition() const {
        return m_currentWindowTargetPosition;
    }
    bool isMouseMonitorInstalled() const { return m_mouseMonitor != nullptr; }
    // The flags of drag snapping, read from the settings at each use.
    bool displayOverlayWindow() const;
    bool autoCenterWindow() const;

private:
    void registerEventHandlers();
    void placeWindow(const WindowPtr& window, WindowTargetPosition target, const ScreenPtr& screen);
    void onWindowCreated(const WindowCreatedEvent& event);
    void onWindowDestroyed(const WindowDestroyedEvent& event);
    void onWindowFrameChanged(const WindowFrameChangedEvent& event);
    void onMainWindowChanged(const MainWindowChangedEvent& event);
    void onFrontmostAppChanged(const FrontmostAppChangedEvent& event);
    void onScreenLayoutChanged(const ScreenLayoutChangedEvent& event);
    void trace(const std::string& line) const;
    void traceLazy(const std::function<std::string()>& compose) const;

    Dependencies m_deps;
    bool m_windowSystemReady = false;
    std::unique_ptr<OverlayView> m_overlayWindow;
    std::vector<ScreenPtr> m_screens;
    ScreenPtr m_currentScreen;
    std::optional<WindowTargetPosition> m_currentWindowTargetPosition;
    WindowPtr m_currentWindow;
    bool m_isManipulating = false;
    std::unique_ptr<MouseUpMonitorHandle> m_mouseMonitor;
    double m_baseY = 0;
    // Completions may arrive after the manager is gone (tests, shutdown); they check this.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
