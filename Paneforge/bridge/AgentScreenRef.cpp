// AgentScreenRef: a name and the window system it came from.
#include "bridge/AgentScreenRef.h"

#include "bridge/AgentWindowSystem.h"

AgentScreenRef::AgentScreenRef(const AgentWindowSystem& system, std::string name)
    : m_system(system)
    , m_name(std::move(name)) {}

Rect AgentScreenRef::frame() const {
    const auto screen = m_system.screenNamed(m_name);
    return screen ? m_system.geometry().screenFrame(screen->frame) : Rect{};
}

Rect AgentScreenRef::visibleFrame() const {
    const auto screen = m_system.screenNamed(m_name);
    return screen ? m_system.geometry().screenFrame(screen->workArea) : Rect{};
}

bool AgentScreenRef::sameScreen(const ScreenRef& other) const {
    const auto* screen = dynamic_cast<const AgentScreenRef*>(&other);
    return screen && screen->m_name == m_name;
}

std::string AgentScreenRef::description() const {
    return m_name + " " + frame().description();
}

MonitorIdentity AgentScreenRef::identity() const {
    const auto screen = m_system.screenNamed(m_name);
    if (!screen)
        return {m_name, {}, {}, {}};
    return {screen->connector.empty() ? m_name : screen->connector, screen->make, screen->model,
            screen->serial};
}
