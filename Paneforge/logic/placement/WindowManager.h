// WindowManager: tracks the window that placements act on, applies placements and tile-all, and
// snaps dragged windows. Talks to the desktop only through the platform interfaces it is given.
#pragma once

#include "logic/placement/DragPointer.h"
#include "logic/placement/PlacementMemory.h"
#include "logic/placement/Rect.h"
#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowTargetPosition.h"
#include "logic/ports/MouseUpMonitor.h"
#include "logic/ports/OverlayView.h"
#include "logic/ports/WindowSystem.h"
#include "logic/settings/ExcludedApplications.h"
#include "logic/zones/LayoutLibrary.h"
#include "logic/zones/ZoneDrag.h"
#include "logic/zones/ZoneMemory.h"
#include "logic/zones/ZoneRequest.h"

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

    // How a placement ended, for a caller that waits for it (the command line): done once every
    // window it moved reported its new frame, or why nothing could be placed.
    using PlacementDone = std::function<void(Expected<Done>)>;

    // Places the current window at a region target on its screen. Records "ChangeWindow" first.
    void applyPlacement(WindowTargetPosition target, PlacementDone done = {});
    // Tiles every screen's windows in two columns. Records "ChangeWindow" "tileAll" first.
    void tileAllWindows(PlacementDone done = {});
    // Restores the current window's frame from before its first placement, or moves it to the
    // next or previous monitor. Records "ChangeWindow" with the action's raw value first.
    void applyAction(WindowAction action, PlacementDone done = {});
    // Puts the current window on a zone of its monitor's layout.
    void applyZone(const ZoneRequest& request, PlacementDone done = {});
    // Puts every window placed on a zone, on every screen, back into its zone now, whatever the
    // preference for doing so on its own says.
    void snapWindowsBackIntoZones();
    // Where the monitors' zone layouts come from; until it is set every monitor is Classic.
    void setZoneLayouts(std::function<const LayoutLibrary*()> zoneLayouts) {
        m_zoneLayouts = std::move(zoneLayouts);
    }
    // The layout of a screen: its monitor's assignment, else Classic.
    const ZoneLayout& zoneLayoutOf(const ScreenRef& screen) const;
    // The screen of the window placements act on now; none without one.
    ScreenPtr screenOfCurrentWindow();

    // What a press of a region target's shortcut would do now on each screen, for a desktop that
    // moves the window at the press and has Paneforge confirm the frame after: the frame of a
    // first press, and the frames where a press does something else (the size cycle's steps),
    // where the desktop must wait for Paneforge instead. In window space.
    struct PlannedPlacement {
        WindowTargetPosition target;
        ScreenPtr screen;
        Rect frame;
        std::vector<Rect> waitFrames;
    };
    std::vector<PlannedPlacement> plannedPlacements();
    // The windows placements leave alone now (their applications are excluded).
    std::vector<WindowPtr> windowsLeftAlone() const;

    // The applications that have windows now, by identifier, sorted, each once with the title
    // of its first window; for the preferences' list of applications to leave alone.
    std::vector<RunningApplication> runningApplications() const;

    // The screen a window belongs to: its centre's screen, else the leftmost or rightmost screen
    // when it sticks out beyond the desktop's left or right edge, else none.
    ScreenPtr screenOfWindow(const WindowRef& window) const;
    ScreenPtr leftmostScreen() const;
    ScreenPtr rightmostScreen() const;
    // Brings baseY up to date from the current screens and returns it.
    double windowSpaceOffset();

    // Drag snapping. On a monitor with a zone layout the drag aims at its zones instead of the
    // targets: the target is then unknown.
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
    // The preferences of the placements, read at each use.
    bool restoreSizeOnDragAway() const;
    bool cycleSizesOnRepeat() const;
    double windowGap() const;
    bool isExcluded(const WindowRef& window) const;
    bool snapBackIntoZones() const;
    const PlacementMemory& placementMemory() const { return m_memory; }
    const ZoneMemory& zoneMemory() const { return m_zoneMemory; }

private:
    void registerEventHandlers();
    WindowPtr resolveCurrentWindow();
    // The current window, with its screen in m_currentScreen; an error when there is none.
    Expected<WindowPtr> windowAndScreenToPlace();
    // Why the window is not to be placed (its application is left alone); none when it is.
    std::optional<Error> leftAloneError(const WindowRef& window) const;
    void placeWindow(const WindowPtr& window, WindowTargetPosition target, const ScreenPtr& screen,
                     std::size_t sizeStep = 0, PlacementDone done = {});
    // Asks for a frame Paneforge computed; placement is what the memory records once asked.
    // zone: where the window goes in its monitor's layout, recorded once the frame is read
    // back; none for a frame on no zone (the window leaves the zone it was on).
    void requestFrame(const WindowPtr& window, const Rect& request,
                      std::optional<PlacementMemory::Placement> placement, PlacementDone done = {},
                      std::optional<ZoneMemory::Placement> zone = std::nullopt);
    // Windows placed on zones of these screens' monitors go back to their zones. monitorsChanged:
    // the monitors came back or their visible frames changed, so the desktop may still move their
    // windows itself; false for the command, where it has nothing of its own to move.
    void resnapZones(const std::vector<ScreenPtr>& screens, bool monitorsChanged);
    // After such a change, the desktop's own first move of a window on a zone there (no drag)
    // is answered by putting it back on its zone: desktops restore windows to about where they
    // were, not always to the pixel.
    void putBackAfterDesktopMove(const WindowPtr& window, const Rect& frame);
    // The region target's frame on a visible frame, at a step of the size cycle, with the gap.
    Rect placedFrame(WindowTargetPosition target, const Rect& visibleFrame,
                     std::size_t sizeStep) const;
    void restoreWindow(const WindowPtr& window, PlacementDone done);
    void moveToNeighbourScreen(const WindowPtr& window, int step, PlacementDone done);
    bool restoreAtDrop();
    WindowTargetPosition targetAt(Point pointer);
    // The pointer at this frame of the dragged window: derived from the frame where no answer
    // changes near it, read otherwise.
    Point pointerDuringDrag(const Rect& frame, const Rect& dragStartFrame, bool dragStarts);
    // Whether a point within reach of this one may get another target, monitor or zone.
    bool answerMayChangeNear(Point pointer, Point reach);
    void followModifiers(bool on);
    // The monitors' layouts as the drag begins; no zone drag when every monitor is Classic.
    void beginZoneDrag();
    // Follows the pointer over the zoned monitors; false when it is over none (the targets
    // apply). A new drag's preview is shown whatever the last one was; at the release none is.
    enum class ZoneAim { start, follow, release };
    bool aimAtZones(Point pointer, ZoneAim aim);
    void showZonePreview();
    void placeOnZones(const ZoneDrag::Drop& drop);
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
    // The dragged window changed size since the drag's last target was computed.
    bool m_dragResized = false;
    std::unique_ptr<MouseUpMonitorHandle> m_mouseMonitor;
    double m_baseY = 0;
    PlacementMemory m_memory;
    ZoneMemory m_zoneMemory;
    std::function<const LayoutLibrary*()> m_zoneLayouts;
    // Every monitor's layout while no zone layouts are set.
    const LayoutLibrary m_classicOnly;
    // The drag over zoned monitors, and the screens and layout names its monitors stand for.
    std::optional<ZoneDrag> m_zoneDrag;
    std::vector<ScreenPtr> m_dragScreens;
    std::vector<std::string> m_dragLayoutNames;
    // Where the pointer is by the dragged window's frame, and the monitors' frames and visible
    // frames in window space, along which a window manager may hold the window.
    DragPointer m_dragPointer;
    std::vector<Rect> m_dragEdges;
    bool m_followingModifiers = false;
    // Whether the window being dragged was where Paneforge had put it when the drag began.
    bool m_dragFromPlacement = false;
    // Completions may arrive after the manager is gone (tests, shutdown); they check this.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
