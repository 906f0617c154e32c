// X11Connection: connects, checks the extensions, interns the atoms and dispatches events; it
// interprets no event itself.
#include "x11/connection/X11Connection.h"

#include "x11/connection/XcbReply.h"

#include <xcb/randr.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

std::string displayNameFor(const char* displayName) {
    if (displayName != nullptr)
        return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

xcb_screen_t* screenAt(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

} // namespace

X11Connection::Subscription& X11Connection::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_owner = std::move(other.m_owner);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void X11Connection::Subscription::reset() {
    if (m_id == 0)
        return;
    if (auto owner = m_owner.lock())
        (*owner)->remove(m_id);
    m_id = 0;
    m_owner.reset();
}

bool X11Connection::Subscription::active() const {
    auto owner = m_owner.lock();
    return owner && m_id != 0 && (*owner)->m_entries.count(m_id) != 0;
}

Expected<std::unique_ptr<X11Connection>> X11Connection::open(const TraceLog& trace,
                                                             const char* displayName) {
    const std::string name = displayNameFor(displayName);
    if (name.empty())
        return Error{"no X display (DISPLAY is not set)"};
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return Error{"cannot open the X display \"" + name + "\""};
    }
    std::unique_ptr<X11Connection> result(new X11Connection(connection, screenNumber, trace));
    if (result->m_screen == nullptr)
        return Error{"the X display \"" + name + "\" has no screen " +
                     std::to_string(screenNumber)};

    xcb_prefetch_extension_data(connection, &xcb_randr_id);
    xcb_prefetch_extension_data(connection, &xcb_input_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    if (randr == nullptr || !randr->present)
        return Error{"the X server has no RandR extension (RandR 1.5 is needed)"};
    if (input == nullptr || !input->present)
        return Error{"the X server has no XInput extension (XInput 2.2 is needed)"};

    XcbReply<xcb_randr_query_version_reply_t> randrVersion(
        connection, xcb_randr_query_version(connection, 1, 5));
    XcbReply<xcb_input_xi_query_version_reply_t> inputVersion(
        connection, xcb_input_xi_query_version(connection, 2, 2));
    result->m_atoms = X11Atoms::intern(connection);

    const auto* rv = randrVersion.get();
    if (rv == nullptr || rv->major_version < 1 || (rv->major_version == 1 && rv->minor_version < 5))
        return Error{"the X server's RandR is older than 1.5"};
    const auto* iv = inputVersion.get();
    if (iv == nullptr || iv->major_version < 2 || (iv->major_version == 2 && iv->minor_version < 2))
        return Error{"the X server's XInput is older than 2.2"};
    result->m_randrFirstEvent = randr->first_event;
    result->m_xinputOpcode = input->major_opcode;
    return result;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber, const TraceLog& trace)
    : m_connection(connection)
    , m_screen(screenAt(connection, screenNumber))
    , m_screenNumber(screenNumber)
    , m_trace(trace)
    , m_self(std::make_shared<X11Connection*>(this)) {}

X11Connection::~X11Connection() {
    m_self.reset();
    m_entries.clear();
    xcb_disconnect(m_connection);
}

int X11Connection::fileDescriptor() const {
    return xcb_get_file_descriptor(m_connection);
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(m_connection) != 0;
}

void X11Connection::flush() {
    xcb_flush(m_connection);
}

X11Connection::Subscription X11Connection::add(Entry entry) {
    const std::uint64_t id = m_nextId++;
    m_entries.emplace(id, std::move(entry));
    return Subscription(m_self, id);
}

void X11Connection::remove(std::uint64_t id) {
    m_entries.erase(id);
}

X11Connection::Subscription X11Connection::listen(std::uint8_t coreType, Listener listener) {
    return add({Channel::Core, coreType, {}, std::make_shared<Listener>(std::move(listener)), {}});
}

X11Connection::Subscription X11Connection::listenRandr(Listener listener) {
    return add({Channel::Randr, 0, {}, std::make_shared<Listener>(std::move(listener)), {}});
}

X11Connection::Subscription X11Connection::listenXInput(std::uint16_t eventType,
                                                        Listener listener) {
    return add(
        {Channel::XInput, eventType, {}, std::make_shared<Listener>(std::move(listener)), {}});
}

X11Connection::Subscription X11Connection::onConnectionLost(std::function<void()> callback) {
    return add(
        {Channel::Lost, 0, {}, {}, std::make_shared<std::function<void()>>(std::move(callback))});
}

X11Connection::Subscription X11Connection::runAt(Clock::time_point deadline,
                                                 std::function<void()> callback) {
    return add({Channel::Timer,
                0,
                deadline,
                {},
                std::make_shared<std::function<void()>>(std::move(callback))});
}

X11Connection::Subscription X11Connection::runAfter(std::chrono::milliseconds delay,
                                                    std::function<void()> callback) {
    return runAt(Clock::now() + delay, std::move(callback));
}

std::optional<X11Connection::Clock::time_point> X11Connection::nextDeadline() const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [id, entry] : m_entries) {
        if (entry.channel == Channel::Timer && (!earliest || entry.deadline < *earliest))
            earliest = entry.deadline;
    }
    return earliest;
}

void X11Connection::deliver(Channel channel, std::uint16_t type, const xcb_generic_event_t& event) {
    ++m_eventsDelivered;
    // Listeners may subscribe or unsubscribe (even themselves) while they run: take the ids
    // first and look each one up again before calling it. An event type has a few listeners:
    // their ids fit on the stack, so a busy drag allocates nothing per event here.
    constexpr std::size_t kIdsOnStack = 16;
    std::array<std::uint64_t, kIdsOnStack> idsOnStack;
    std::vector<std::uint64_t> moreIds;
    std::size_t count = 0;
    for (const auto& [id, entry] : m_entries) {
        if (entry.channel != channel || (channel != Channel::Randr && entry.type != type))
            continue;
        if (count < kIdsOnStack)
            idsOnStack[count] = id;
        else
            moreIds.push_back(id);
        ++count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t id = i < kIdsOnStack ? idsOnStack[i] : moreIds[i - kIdsOnStack];
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        std::shared_ptr<Listener> listener = it->second.listener;
        (*listener)(event);
    }
}

void X11Connection::runDueTimers() {
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<Clock::time_point, std::uint64_t>> due;
    for (const auto& [id, entry] : m_entries) {
        if (entry.channel == Channel::Timer && entry.deadline <= now)
            due.emplace_back(entry.deadline, id);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [deadline, id] : due) {
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        std::shared_ptr<std::function<void()>> callback = it->second.callback;
        m_entries.erase(it);
        (*callback)();
    }
}

void X11Connection::reportLost() {
    if (m_lostReported)
        return;
    m_lostReported = true;
    m_trace.write("X11Connection: the connection to the X server is lost");
    std::vector<std::shared_ptr<std::function<void()>>> callbacks;
    for (const auto& [id, entry] : m_entries) {
        if (entry.channel == Channel::Lost)
            callbacks.push_back(entry.callback);
    }
    for (const auto& callback : callbacks)
        (*callback)();
}

void X11Connection::dispatch() {
    dispatchFrom(true);
}

void X11Connection::dispatchQueued() {
    dispatchFrom(false);
}

void X11Connection::dispatchFrom(bool readSocket) {
    // Bounded, so a flood of events cannot starve the timers; the next call takes the rest.
    for (int round = 0; round < 64; ++round) {
        xcb_flush(m_connection);
        // One read of the socket per call: what it leaves there keeps the descriptor readable,
        // and a read that finds nothing costs a system call per pass. Later passes take what the
        // listeners' own round trips queued.
        XcbEventPtr event = readSocket && round == 0 ? pollXcbEvent(m_connection)
                                                     : pollQueuedXcbEvent(m_connection);
        const bool delivered = event != nullptr;
        for (; event; event = pollQueuedXcbEvent(m_connection))
            dispatchEvent(*event);
        if (hasError()) {
            reportLost();
            return;
        }
        const auto deadline = nextDeadline();
        const bool timersDue = deadline && *deadline <= Clock::now();
        if (timersDue)
            runDueTimers();
        if (!delivered && !timersDue)
            break;
    }
    xcb_flush(m_connection);
}

void X11Connection::dispatchEvent(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7f;
    switch (type) {
    case 0: {
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        // Windows vanish all the time; an error is a normal result, traced only.
        if (m_trace.enabled()) {
            m_trace.write("X11Connection: X error " + std::to_string(error.error_code) +
                          " (request " + std::to_string(error.major_code) + "." +
                          std::to_string(error.minor_code) + ", resource " +
                          std::to_string(error.resource_id) + ")");
        }
        deliver(Channel::Core, 0, event);
        break;
    }
    case XCB_GE_GENERIC: {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (generic.extension == m_xinputOpcode)
            deliver(Channel::XInput, generic.event_type, event);
        break;
    }
    default:
        if (type >= m_randrFirstEvent && type < m_randrFirstEvent + XCB_RANDR_NOTIFY + 1)
            deliver(Channel::Randr, 0, event);
        else
            deliver(Channel::Core, type, event);
        break;
    }
}
