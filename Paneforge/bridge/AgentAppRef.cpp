// AgentAppRef: its main window is its most recently active window still open.
#include "bridge/AgentAppRef.h"

#include "bridge/AgentWindowSystem.h"

AgentAppRef::AgentAppRef(const AgentWindowSystem& system, std::string key, std::string name)
    : m_system(system)
    , m_key(std::move(key))
    , m_name(std::move(name)) {}

std::optional<std::string> AgentAppRef::bundleIdentifier() const {
    if (m_name.empty())
        return std::nullopt;
    return m_name;
}

WindowPtr AgentAppRef::mainWindow() const {
    return m_system.mainWindowOf(m_key);
}

bool AgentAppRef::sameApp(const AppRef& other) const {
    const auto* app = dynamic_cast<const AgentAppRef*>(&other);
    return app && app->m_key == m_key;
}
