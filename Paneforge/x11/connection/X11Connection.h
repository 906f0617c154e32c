// X11Connection: Paneforge's own xcb connection and its one event dispatcher; the X11 adapters
// plug in here as listeners. It includes no Qt: the main loop drives it through
// fileDescriptor(), nextDeadline() and dispatch().
#pragma once

#include "logic/ports/EventSource.h"
#include "logic/support/Expected.h"
#include "logic/support/TraceLog.h"
#include "x11/connection/X11Atoms.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class X11Connection : public EventSource {
public:
    using Listener = std::function<void(const xcb_generic_event_t&)>;

    // Removes its listener or timer when destroyed; a listener may destroy its own subscription
    // while it runs.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();
        bool active() const;

    private:
        friend class X11Connection;
        Subscription(std::weak_ptr<X11Connection*> owner, std::uint64_t id)
            : m_owner(std::move(owner))
            , m_id(id) {}
        std::weak_ptr<X11Connection*> m_owner;
        std::uint64_t m_id = 0;
    };

    // Connects to the display named by $DISPLAY (or displayName); fails with a description when
    // there is no display or when RandR 1.5 or XInput 2.2 is missing.
    static Expected<std::unique_ptr<X11Connection>> open(const TraceLog& trace,
                                                         const char* displayName = nullptr);
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    int screenNumber() const { return m_screenNumber; }
    const X11Atoms& atoms() const { return m_atoms; }
    const TraceLog& trace() const { return m_trace; }

    // For a QSocketNotifier (read) on the main thread.
    int fileDescriptor() const override;
    // True once the server has gone away; nothing more will be delivered.
    bool hasError() const override;

    // Core events by type (XCB_KEY_PRESS, XCB_PROPERTY_NOTIFY, ...); 0 receives X errors.
    [[nodiscard]] Subscription listen(std::uint8_t coreType, Listener listener);
    // Every RandR event (screen change and the RRNotify family).
    [[nodiscard]] Subscription listenRandr(Listener listener);
    // XInput 2 events of one type (XCB_INPUT_RAW_BUTTON_RELEASE, ...).
    [[nodiscard]] Subscription listenXInput(std::uint16_t eventType, Listener listener);
    // Runs once when the connection breaks.
    [[nodiscard]] Subscription onConnectionLost(std::function<void()> callback);

    // A callback at a point in time, run by dispatch() once it has passed.
    [[nodiscard]] Subscription runAt(Clock::time_point deadline, std::function<void()> callback);
    [[nodiscard]] Subscription runAfter(std::chrono::milliseconds delay,
                                        std::function<void()> callback);
    // The earliest pending deadline; the main loop calls dispatch() no later than this.
    std::optional<Clock::time_point> nextDeadline() const override;

    // Flushes, then hands every event xcb holds (also those it queued while waiting for a
    // reply) to its listeners, and runs the timers that are due. Listeners may make requests
    // and wait for replies; the events that brings are drained in the same call.
    void dispatch() override;
    void dispatchQueued() override;
    // Sends buffered requests without waiting.
    void flush();
    // How many events have been handed to listeners so far: a reading taken while handling one
    // event can serve the rest of its handling.
    std::uint64_t eventsDelivered() const { return m_eventsDelivered; }

private:
    X11Connection(xcb_connection_t* connection, int screenNumber, const TraceLog& trace);

    enum class Channel { Core, Randr, XInput, Lost, Timer };
    struct Entry {
        Channel channel;
        std::uint16_t type = 0;
        Clock::time_point deadline{};
        std::shared_ptr<Listener> listener;
        std::shared_ptr<std::function<void()>> callback;
    };

    Subscription add(Entry entry);
    void remove(std::uint64_t id);
    void deliver(Channel channel, std::uint16_t type, const xcb_generic_event_t& event);
    void dispatchEvent(const xcb_generic_event_t& event);
    void dispatchFrom(bool readSocket);
    void runDueTimers();
    void reportLost();

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    int m_screenNumber = 0;
    TraceLog m_trace;
    X11Atoms m_atoms;
    std::uint8_t m_randrFirstEvent = 0;
    std::uint8_t m_xinputOpcode = 0;
    bool m_lostReported = false;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_eventsDelivered = 0;
    std::map<std::uint64_t, Entry> m_entries;
    // Subscriptions hold a weak reference, so one that outlives the connection does nothing.
    std::shared_ptr<X11Connection*> m_self;
};
