// X11ScreenRef: a monitor snapshot; the visible frame is asked of the window system.
#include "x11/windows/X11ScreenRef.h"

X11ScreenRef::X11ScreenRef(RootMonitor monitor, Rect frame,
                           std::function<std::optional<Rect>(const RootBox&)> visibleFrameOf)
    : m_monitor(std::move(monitor))
    , m_frame(frame)
    , m_visibleFrameOf(std::move(visibleFrameOf)) {}

Rect X11ScreenRef::visibleFrame() const {
    if (m_visibleFrameOf) {
        if (auto visible = m_visibleFrameOf(m_monitor.box))
            return *visible;
    }
    return m_frame;
}

bool X11ScreenRef::sameScreen(const ScreenRef& other) const {
    const auto* x11 = dynamic_cast<const X11ScreenRef*>(&other);
    return x11 != nullptr && x11->m_monitor.name == m_monitor.name;
}

std::string X11ScreenRef::description() const {
    return m_monitor.name + " " + m_frame.description();
}

MonitorIdentity X11ScreenRef::identity() const {
    if (!m_monitor.edid)
        return {m_monitor.name, {}, {}, {}};
    return {m_monitor.name, m_monitor.edid->make, m_monitor.edid->model, m_monitor.edid->serial};
}
