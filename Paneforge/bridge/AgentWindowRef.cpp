// AgentWindowRef: a view of shared state; the window system does the talking.
#include "bridge/AgentWindowRef.h"

#include "bridge/AgentWindowSystem.h"

AgentWindowRef::AgentWindowRef(AgentWindowSystem& system, std::shared_ptr<AgentWindowState> state)
    : m_system(system)
    , m_state(std::move(state)) {}

Rect AgentWindowRef::frame() const {
    return m_system.geometry().windowSpaceFromRoot(m_state->frame);
}

void AgentWindowRef::setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) {
    m_system.requestFrame(m_state, frame, std::move(completion));
}

ScreenPtr AgentWindowRef::screen() const {
    // Largest intersection with the frame as reported, the first screen winning a tie.
    const Rect window = m_system.geometry().screenFrame(m_state->frame);
    ScreenPtr best;
    double bestArea = 0;
    for (const ScreenPtr& screen : m_system.screens()) {
        const double area = screen->frame().intersectionArea(window);
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

bool AgentWindowRef::sameWindow(const WindowRef& other) const {
    const auto* window = dynamic_cast<const AgentWindowRef*>(&other);
    return window && window->m_state->id == m_state->id;
}
