// AgentMouseUpMonitor: handlers live while their handle does; one may remove itself when run.
#include "bridge/AgentMouseUpMonitor.h"

#include "bridge/AgentWindowSystem.h"

class AgentMouseUpMonitor::Handle final : public MouseUpMonitorHandle {
public:
    Handle(std::map<int, std::function<void()>>& handlers, int id)
        : m_handlers(handlers)
        , m_id(id) {}
    ~Handle() override { m_handlers.erase(m_id); }

private:
    std::map<int, std::function<void()>>& m_handlers;
    int m_id;
};

AgentMouseUpMonitor::AgentMouseUpMonitor(AgentWindowSystem& system) {
    system.onMoveFinished([this] { fire(); });
}

AgentMouseUpMonitor::~AgentMouseUpMonitor() = default;

std::unique_ptr<MouseUpMonitorHandle>
AgentMouseUpMonitor::install(std::function<void()> onLeftMouseUp) {
    const int id = m_nextId++;
    m_handlers.emplace(id, std::move(onLeftMouseUp));
    return std::make_unique<Handle>(m_handlers, id);
}

void AgentMouseUpMonitor::fire() {
    // A handler may destroy its handle (and so its entry): run copies of what is there now.
    std::vector<int> ids;
    for (const auto& [id, handler] : m_handlers)
        ids.push_back(id);
    for (int id : ids) {
        auto it = m_handlers.find(id);
        if (it == m_handlers.end())
            continue;
        auto handler = it->second;
        handler();
    }
}
