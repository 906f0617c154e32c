// X11WindowRef: names one client window; reads come from the state the window system keeps
// current, and setFrame goes to the window system. It sends nothing to the server itself.
#pragma once

#include "logic/ports/WindowSystem.h"
#include "x11/windows/X11WindowState.h"

#include <memory>

class X11WindowSystem;

class X11WindowRef : public WindowRef {
public:
    X11WindowRef(std::shared_ptr<X11WindowState> state, std::weak_ptr<X11WindowSystem*> system)
        : m_state(std::move(state))
        , m_system(std::move(system)) {}

    Rect frame() const override { return m_state->frame; }
    void setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) override;
    std::string title() const override;
    bool isMinimized() const override { return m_state->hidden; }
    bool isValid() const override { return m_state->valid; }
    ScreenPtr screen() const override;
    bool sameWindow(const WindowRef& other) const override;

    xcb_window_t id() const { return m_state->client; }
    const std::shared_ptr<X11WindowState>& state() const { return m_state; }

private:
    std::shared_ptr<X11WindowState> m_state;
    std::weak_ptr<X11WindowSystem*> m_system;
};
