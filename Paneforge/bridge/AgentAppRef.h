// AgentAppRef: the windows of one application as an agent reported them (same process id, or
// same application name when the compositor knows no process).
#pragma once

#include "logic/ports/WindowSystem.h"

class AgentWindowSystem;

class AgentAppRef final : public AppRef {
public:
    AgentAppRef(const AgentWindowSystem& system, std::string key, std::string name);
    std::optional<std::string> bundleIdentifier() const override;
    WindowPtr mainWindow() const override;
    bool sameApp(const AppRef& other) const override;
    const std::string& key() const { return m_key; }

private:
    const AgentWindowSystem& m_system;
    std::string m_key;
    std::string m_name;
};
