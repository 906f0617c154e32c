// LiveWindowSystem: Paneforge's X11 adapter started on a rig desktop, with a pump that waits on
// the connection's socket, for tests that drive the adapter directly.
#pragma once

#include "RigDesktop.h"

#include "platform/TraceLog.h"
#include "platform/X11Connection.h"
#include "platform/X11WindowRef.h"
#include "platform/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <poll.h>
#include <stdexcept>

class LiveWindowSystem {
public:
    explicit LiveWindowSystem(RigDesktop& rig, X11WindowSystem::Timing timing = {},
                              const TraceLog& trace = TraceLog())
        : m_rig(rig)
        , m_trace(trace) {
        auto opened = X11Connection::open(m_trace);
        if (!opened)
            throw std::runtime_error(opened.error().description);
        connection = std::move(opened.value());
        system = std::make_unique<X11WindowSystem>(connection.get(), "", m_trace, timing);
        bool started = false;
        system->start([&](Expected<Done> result) { started = result.hasValue(); });
        if (!pumpUntil([&] { return started; }))
            throw std::runtime_error("the window system did not start");
    }

    // Waits up to 5 ms for the socket, then dispatches.
    void pump() {
        pollfd descriptor{connection->fileDescriptor(), POLLIN, 0};
        poll(&descriptor, 1, 5);
        connection->dispatch();
    }

    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        return m_rig.waitUntil(condition, timeout, [&] { pump(); });
    }

    // The adapter's window for a client, once the adapter tracks it.
    WindowPtr window(xcb_window_t client) {
        WindowPtr found;
        pumpUntil([&] { return (found = system->windowById(client)) != nullptr; });
        return found;
    }

    // setFrame and wait for its completion.
    Expected<Rect> place(const WindowPtr& window, const Rect& frame) {
        std::optional<Expected<Rect>> result;
        window->setFrame(frame, [&](Expected<Rect> r) { result.emplace(std::move(r)); });
        if (!pumpUntil([&] { return result.has_value(); }))
            return Error{"no completion"};
        return *result;
    }

    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11WindowSystem> system;

private:
    RigDesktop& m_rig;
    TraceLog m_trace;
};

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.description();
}
