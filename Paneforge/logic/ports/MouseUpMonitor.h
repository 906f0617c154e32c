// MouseUpMonitor: a global monitor of left-button releases, including those that go to other
// programs and those during a window manager's own move. Removing the handle removes the monitor.
#pragma once

#include <functional>
#include <memory>

class MouseUpMonitorHandle {
public:
    virtual ~MouseUpMonitorHandle() = default;
};

class MouseUpMonitor {
public:
    virtual ~MouseUpMonitor() = default;
    // The handler runs on the main thread for each left-button release until the handle is gone;
    // the handler may destroy its own handle.
    virtual std::unique_ptr<MouseUpMonitorHandle> install(std::function<void()> onLeftMouseUp) = 0;
};
