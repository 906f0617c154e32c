// AgentScreenRef: one screen an agent reported; reads the current work area from the window
// system at each call, since panels come and go.
#pragma once

#include "logic/ports/WindowSystem.h"

class AgentWindowSystem;

class AgentScreenRef final : public ScreenRef {
public:
    AgentScreenRef(const AgentWindowSystem& system, std::string name);
    Rect frame() const override;
    Rect visibleFrame() const override;
    bool sameScreen(const ScreenRef& other) const override;
    std::string description() const override;
    MonitorIdentity identity() const override;
    const std::string& name() const { return m_name; }

private:
    const AgentWindowSystem& m_system;
    std::string m_name;
};
