// AgentMouseUpMonitor: the end of an interactive move is the release Paneforge waits for; the
// compositor reports no other button releases of other programs.
#pragma once

#include "logic/ports/MouseUpMonitor.h"

#include <map>

class AgentWindowSystem;

class AgentMouseUpMonitor final : public MouseUpMonitor {
public:
    explicit AgentMouseUpMonitor(AgentWindowSystem& system);
    ~AgentMouseUpMonitor() override;
    std::unique_ptr<MouseUpMonitorHandle> install(std::function<void()> onLeftMouseUp) override;

private:
    class Handle;
    void fire();

    std::map<int, std::function<void()>> m_handlers;
    int m_nextId = 1;
};
