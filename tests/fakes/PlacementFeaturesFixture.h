// PlacementFeaturesFixture: the window manager over a fake desktop with one window made current,
// and helpers to press a placement or an action and let the window system answer.
#pragma once

#include "WindowManagerFixture.h"
#include "logic/settings/SettingsKeys.h"

class PlacementFeaturesFixture : public WindowManagerFixture {
protected:
    // A 1920 x 1080 screen with a 40-point panel along the bottom.
    static constexpr Rect kScreen{0, 0, 1920, 1080};
    static constexpr Rect kVisible{0, 40, 1920, 1040};
    static constexpr Rect kOwnFrame{300, 300, 400, 300};

    void SetUp() override {
        screen = ws.addScreen("main", kScreen, kVisible);
        window = ws.addWindow("editor", kOwnFrame);
        window->appId = "Editor";
        manager.start();
        ws.created({true, window});
    }

    // Presses a placement and lets the window system complete it.
    void place(WindowTargetPosition target) {
        manager.applyPlacement(target);
        completeAll();
    }
    void act(WindowAction action) {
        manager.applyAction(action);
        completeAll();
    }
    void completeAll() {
        while (!ws.requests.empty())
            ws.completeNext();
    }
    // A drag of the window by the window manager: moves at constant size with the pointer at
    // `where` (screen space), then the button goes up.
    void dragAndDrop(Rect movedTo, Point where) {
        pointer.location = where;
        pointer.leftButtonDown = true;
        const Rect old = window->frameRect;
        window->frameRect = movedTo;
        ws.frameChanged({true, window, old, movedTo});
        pointer.leftButtonDown = false;
        mouseUp.release();
        completeAll();
    }
    std::size_t requestCount() const { return ws.setFrameLog.size(); }

    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<FakeWindow> window;
};
