// EventSource: what a main loop must service for an adapter with a connection of its own: a
// file descriptor to watch, deadlines to honour and dispatch(). It names no Qt and no xcb, so
// the loop's glue needs neither the other's headers.
#pragma once

#include <chrono>
#include <optional>

class EventSource {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~EventSource() = default;
    // Readable when there is something to dispatch.
    virtual int fileDescriptor() const = 0;
    // The earliest time dispatch() must run even if nothing arrives; none when no timer waits.
    virtual std::optional<Clock::time_point> nextDeadline() const = 0;
    // Handles everything that is ready, timers included; never blocks.
    virtual void dispatch() = 0;
    // What is ready without reading the file descriptor: events already read while someone
    // waited for a reply, and timers that are due. The loop calls it before it sleeps, where the
    // descriptor has been read just before or is watched.
    virtual void dispatchQueued() { dispatch(); }
    // True once the source is broken for good; nothing will be delivered any more.
    virtual bool hasError() const = 0;
};
