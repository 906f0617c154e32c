// AgentPointerLocator: the pointer as the agent last reported it during a move. The compositor
// tells nobody else where the pointer is; outside moves Paneforge does not need it.
#pragma once

#include "logic/ports/PointerLocator.h"

class AgentWindowSystem;

class AgentPointerLocator final : public PointerLocator {
public:
    explicit AgentPointerLocator(const AgentWindowSystem& system)
        : m_system(system) {}
    Point pointerLocation() const override;
    // Held exactly while the compositor runs an interactive move.
    bool isLeftButtonDown() const override;
    // As the agent's move reports tell them; none from an agent that cannot read them.
    std::optional<DragModifiers> dragModifiers() const override;

private:
    const AgentWindowSystem& m_system;
};
