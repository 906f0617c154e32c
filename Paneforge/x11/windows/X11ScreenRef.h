// X11ScreenRef: one RandR monitor as the window manager sees a screen; its visible frame is
// computed when read from the struts the window system keeps current. It sends no request.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/WindowSystem.h"

#include <functional>
#include <memory>

class X11ScreenRef : public ScreenRef {
public:
    // visibleFrameOf computes the current visible frame of a monitor box; it may be empty when
    // the window system is gone, and the frame is then the answer.
    X11ScreenRef(RootMonitor monitor, Rect frame,
                 std::function<std::optional<Rect>(const RootBox&)> visibleFrameOf);

    Rect frame() const override { return m_frame; }
    Rect visibleFrame() const override;
    bool sameScreen(const ScreenRef& other) const override;
    std::string description() const override;
    MonitorIdentity identity() const override;

    const RootMonitor& monitor() const { return m_monitor; }

private:
    RootMonitor m_monitor;
    Rect m_frame;
    std::function<std::optional<Rect>(const RootBox&)> m_visibleFrameOf;
};
