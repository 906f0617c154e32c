// FakePointer, FakeMouseUpMonitor, FakeOverlay: drag input and preview under a test's control.
#pragma once

#include "logic/ports/MouseUpMonitor.h"
#include "logic/ports/OverlayView.h"
#include "logic/ports/PointerLocator.h"

#include <optional>
#include <vector>

class FakePointer : public PointerLocator {
public:
    Point pointerLocation() const override {
        ++locationReads;
        return location;
    }
    bool isLeftButtonDown() const override { return leftButtonDown; }
    std::optional<DragModifiers> dragModifiers() const override {
        ++modifierReads;
        return modifiers;
    }
    Point location;
    bool leftButtonDown = true;
    // None: the desktop does not tell.
    std::optional<DragModifiers> modifiers;
    mutable int modifierReads = 0;
    bool readsByRoundTrip() const override { return roundTrip; }
    // Whether the pointer stands for one read from a display server: a drag then derives it
    // from the frame where it can.
    bool roundTrip = false;
    mutable int locationReads = 0;
};

class FakeMouseUpMonitor : public MouseUpMonitor {
public:
    class Handle : public MouseUpMonitorHandle {
    public:
        explicit Handle(FakeMouseUpMonitor& owner)
            : owner(owner) {}
        ~Handle() override { owner.handler = nullptr; }
        FakeMouseUpMonitor& owner;
    };
    std::unique_ptr<MouseUpMonitorHandle> install(std::function<void()> onLeftMouseUp) override {
        handler = std::move(onLeftMouseUp);
        ++installs;
        return std::make_unique<Handle>(*this);
    }
    // Simulates a left-button release anywhere.
    void release() {
        if (auto h = handler)
            h();
    }
    bool installed() const { return static_cast<bool>(handler); }

    std::function<void()> handler;
    int installs = 0;
};

class FakeOverlay : public OverlayView {
public:
    struct Log {
        std::vector<Rect> shown;
        std::vector<ZonePreview> zonePreviews;
        int closes = 0;
        bool visible = false;
        int created = 0;
    };
    explicit FakeOverlay(Log& log)
        : log(log) {
        ++log.created;
    }
    void showAt(const Rect& r) override {
        log.shown.push_back(r);
        log.visible = true;
    }
    void showZones(const ZonePreview& preview) override {
        log.zonePreviews.push_back(preview);
        log.visible = true;
    }
    void close() override {
        ++log.closes;
        log.visible = false;
    }
    Log& log;
};
