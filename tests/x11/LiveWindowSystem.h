// LiveWindowSystem: Paneforge's X11 adapter started on a rig desktop, with a pump that waits on
// the connection's socket, for tests that drive the adapter directly.
#pragma once

#include "RigDesktop.h"

#include "logic/support/TraceLog.h"
#include "x11/connection/X11Connection.h"
#include "x11/windows/X11WindowRef.h"
#include "x11/windows/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <stdexcept>

class LiveWindowSystem {
public:
    // The rig must be running: its constructor pointed DISPLAY at it.
    explicit LiveWindowSystem(RigDesktop&, X11WindowSystem::Timing timing = {},
                              const TraceLog& trace = TraceLog())
        : m_trace(trace) {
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

    // Waits for the socket (at most until the next timer, and never more than 5 ms), then
    // dispatches.
    void pump() {
        int wait = 5;
        if (const auto deadline = connection->nextDeadline()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            wait = std::clamp(static_cast<int>(left.count()), 0, 5);
        }
        pollfd descriptor{connection->fileDescriptor(), POLLIN, 0};
        poll(&descriptor, 1, wait);
        connection->dispatch();
    }

    // Dispatches as events arrive (no sleeping) until the condition holds or time is up.
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        connection->dispatch();
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            pump();
        }
        return true;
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
    TraceLog m_trace;
};

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << rect.description();
}
