// X11WindowRef: forwards to the window system while it exists.
#include "x11/windows/X11WindowRef.h"

#include "x11/windows/X11WindowSystem.h"

std::string X11WindowRef::title() const {
    if (m_state->titleStale) {
        if (const auto system = m_system.lock())
            return (*system)->currentTitle(*m_state);
    }
    return m_state->title;
}

void X11WindowRef::setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) {
    if (auto system = m_system.lock()) {
        (*system)->requestFrame(m_state, frame, std::move(completion));
        return;
    }
    completion(Error{"the window system has stopped"});
}

ScreenPtr X11WindowRef::screen() const {
    if (auto system = m_system.lock())
        return (*system)->screenOfFrame(m_state->frame);
    return nullptr;
}

bool X11WindowRef::sameWindow(const WindowRef& other) const {
    const auto* x11 = dynamic_cast<const X11WindowRef*>(&other);
    return x11 != nullptr && x11->m_state->client == m_state->client;
}
