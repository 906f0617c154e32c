// AgentWindowRef: one window an agent reported. Frames are converted to window space with the
// window system's current geometry; setFrame goes to the agent as a command.
#pragma once

#include "bridge/AgentWindowState.h"
#include "logic/ports/WindowSystem.h"

#include <memory>

class AgentWindowSystem;

class AgentWindowRef final : public WindowRef {
public:
    AgentWindowRef(AgentWindowSystem& system, std::shared_ptr<AgentWindowState> state);
    Rect frame() const override;
    void setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) override;
    std::string title() const override { return m_state->title; }
    bool isMinimized() const override { return m_state->minimized; }
    bool isValid() const override { return m_state->valid; }
    ScreenPtr screen() const override;
    bool sameWindow(const WindowRef& other) const override;
    const AgentWindowState& state() const { return *m_state; }

private:
    AgentWindowSystem& m_system;
    std::shared_ptr<AgentWindowState> m_state;
};
