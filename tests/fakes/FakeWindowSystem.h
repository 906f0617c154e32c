// FakeWindowSystem: an in-memory desktop that records every setFrame and lets a test complete
// requests and fire events by hand.
#pragma once

#include "logic/ports/WindowSystem.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class FakeScreen : public ScreenRef {
public:
    FakeScreen(std::string name, Rect frame, Rect visibleFrame)
        : name(std::move(name))
        , frameRect(frame)
        , visibleRect(visibleFrame) {}
    Rect frame() const override { return frameRect; }
    Rect visibleFrame() const override { return visibleRect; }
    bool sameScreen(const ScreenRef& other) const override { return this == &other; }
    std::string description() const override { return name; }
    MonitorIdentity identity() const override {
        MonitorIdentity withConnector = madeBy;
        withConnector.connector = name;
        return withConnector;
    }

    std::string name;
    // Make, model and serial; the connector is the name.
    MonitorIdentity madeBy;
    Rect frameRect;
    Rect visibleRect;
};

class FakeWindowSystem;

class FakeWindow : public WindowRef {
public:
    FakeWindow(FakeWindowSystem& system, std::string title, Rect frame)
        : system(system)
        , titleText(std::move(title))
        , frameRect(frame) {}
    Rect frame() const override { return frameRect; }
    void setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) override;
    std::string title() const override { return titleText; }
    bool isMinimized() const override { return minimized; }
    bool isValid() const override { return valid; }
    ScreenPtr screen() const override;
    bool sameWindow(const WindowRef& other) const override { return this == &other; }
    std::optional<std::string> applicationId() const override { return appId; }

    FakeWindowSystem& system;
    std::string titleText;
    Rect frameRect;
    std::optional<std::string> appId;
    bool minimized = false;
    bool valid = true;
};

class FakeApp : public AppRef {
public:
    explicit FakeApp(std::string bundle)
        : bundle(std::move(bundle)) {}
    std::optional<std::string> bundleIdentifier() const override { return bundle; }
    WindowPtr mainWindow() const override { return main; }
    bool sameApp(const AppRef& other) const override { return this == &other; }

    std::string bundle;
    WindowPtr main;
};

class FakeWindowSystem : public WindowSystem {
public:
    struct Request {
        std::shared_ptr<FakeWindow> window;
        Rect frame;
        std::function<void(Expected<Rect>)> completion;
    };

    std::string layerName() const override { return "FakeWindowSystem"; }
    void start(std::function<void(Expected<Done>)> completion) override {
        startCompletion = std::move(completion);
        if (startImmediately)
            finishStart();
    }
    void finishStart(std::optional<std::string> error = std::nullopt) {
        auto completion = std::move(startCompletion);
        if (error)
            completion(Error{*error});
        else
            completion(Done{});
    }

    std::vector<ScreenPtr> screens() const override { return screenList; }
    std::vector<WindowPtr> allWindows() const override {
        return {windowList.begin(), windowList.end()};
    }
    AppPtr frontmostApp() const override { return frontmost; }
    WindowPtr activeWindow() const override { return active; }

    void onWindowCreated(Handler<WindowCreatedEvent> h) override { created = std::move(h); }
    void onWindowDestroyed(Handler<WindowDestroyedEvent> h) override { destroyed = std::move(h); }
    void onWindowFrameChanged(Handler<WindowFrameChangedEvent> h) override {
        frameChanged = std::move(h);
    }
    void onMainWindowChanged(Handler<MainWindowChangedEvent> h) override {
        mainChanged = std::move(h);
    }
    void onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> h) override {
        frontmostChanged = std::move(h);
    }
    void onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> h) override {
        layoutChanged = std::move(h);
    }

    std::shared_ptr<FakeScreen> addScreen(std::string name, Rect frame, Rect visible) {
        auto screen = std::make_shared<FakeScreen>(std::move(name), frame, visible);
        screenList.push_back(screen);
        return screen;
    }
    std::shared_ptr<FakeScreen> addScreen(std::string name, Rect frame) {
        return addScreen(std::move(name), frame, frame);
    }
    std::shared_ptr<FakeWindow> addWindow(std::string title, Rect frame) {
        auto window = std::make_shared<FakeWindow>(*this, std::move(title), frame);
        windowList.push_back(window);
        return window;
    }

    // Completes the oldest outstanding setFrame, applying the requested frame.
    void completeNext() {
        Request request = std::move(requests.front());
        requests.pop_front();
        request.window->frameRect = request.frame;
        request.completion(request.frame);
    }
    void failNext(const std::string& description) {
        Request request = std::move(requests.front());
        requests.pop_front();
        request.completion(Error{description});
    }

    bool startImmediately = true;
    std::function<void(Expected<Done>)> startCompletion;
    std::vector<ScreenPtr> screenList;
    std::vector<std::shared_ptr<FakeWindow>> windowList;
    AppPtr frontmost;
    // None: the window system cannot tell which window is active.
    WindowPtr active;
    std::deque<Request> requests;
    // Every setFrame in the order it was asked, kept after completion.
    std::vector<std::pair<std::string, Rect>> setFrameLog;

    Handler<WindowCreatedEvent> created;
    Handler<WindowDestroyedEvent> destroyed;
    Handler<WindowFrameChangedEvent> frameChanged;
    Handler<MainWindowChangedEvent> mainChanged;
    Handler<FrontmostAppChangedEvent> frontmostChanged;
    Handler<ScreenLayoutChangedEvent> layoutChanged;
};

inline void FakeWindow::setFrame(const Rect& frame,
                                 std::function<void(Expected<Rect>)> completion) {
    for (const auto& window : system.windowList) {
        if (window.get() == this) {
            system.setFrameLog.emplace_back(titleText, frame);
            system.requests.push_back({window, frame, std::move(completion)});
            return;
        }
    }
}

// Largest intersection, first in screen order on a tie.
inline ScreenPtr FakeWindow::screen() const {
    ScreenPtr best;
    double bestArea = 0;
    for (const ScreenPtr& screen : system.screenList) {
        const double area = screen->frame().intersectionArea(frameRect);
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}
