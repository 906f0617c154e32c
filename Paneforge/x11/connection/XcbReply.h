// XcbReply: the one owner of xcb replies, errors and events; nothing else reads or frees them.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <memory>
#include <utility>

// Frees what xcb allocated with malloc (replies, errors, events).
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};

using XcbEventPtr = std::unique_ptr<xcb_generic_event_t, XcbFree>;
using XcbErrorPtr = std::unique_ptr<xcb_generic_error_t, XcbFree>;

// The next event xcb has, reading the socket if needed; null when none is waiting.
inline XcbEventPtr pollXcbEvent(xcb_connection_t* connection) {
    return XcbEventPtr(xcb_poll_for_event(connection));
}

// The next event xcb has already read (waiting for a reply reads the events before it); null when
// none is queued. Reads nothing from the socket.
inline XcbEventPtr pollQueuedXcbEvent(xcb_connection_t* connection) {
    return XcbEventPtr(xcb_poll_for_queued_event(connection));
}

// The error of a checked request without a reply (one round trip), or null on success.
inline XcbErrorPtr checkXcbRequest(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    return XcbErrorPtr(xcb_request_check(connection, cookie));
}

// A reply to come. Send every request first, wrap the cookies, then read: all of them cost one
// round trip together. A reply that is never read is discarded in the destructor, so xcb does
// not keep it queued forever.
//
//   XcbReply<xcb_get_geometry_reply_t> geometry(connection, xcb_get_geometry(connection, w));
//   if (const auto* g = geometry.get()) ...
template <typename Reply> class XcbReply {
public:
    XcbReply() = default;
    template <typename Cookie>
    XcbReply(xcb_connection_t* connection, Cookie cookie)
        : m_connection(connection)
        , m_sequence(cookie.sequence)
        , m_pending(true) {}

    XcbReply(XcbReply&& other) noexcept { *this = std::move(other); }
    XcbReply& operator=(XcbReply&& other) noexcept {
        if (this != &other) {
            discard();
            m_connection = std::exchange(other.m_connection, nullptr);
            m_sequence = other.m_sequence;
            m_pending = std::exchange(other.m_pending, false);
            m_reply = std::move(other.m_reply);
            m_error = std::move(other.m_error);
        }
        return *this;
    }
    XcbReply(const XcbReply&) = delete;
    XcbReply& operator=(const XcbReply&) = delete;
    ~XcbReply() { discard(); }

    // Waits for the reply the first time; null when the request failed (see error()).
    const Reply* get() {
        if (m_pending) {
            m_pending = false;
            xcb_generic_error_t* error = nullptr;
            // Every generated xcb_*_reply function is this call with a cast.
            m_reply.reset(
                static_cast<Reply*>(xcb_wait_for_reply(m_connection, m_sequence, &error)));
            m_error.reset(error);
        }
        return m_reply.get();
    }
    const Reply* operator->() { return get(); }
    explicit operator bool() { return get() != nullptr; }

    // The X error code of a failed request (BadWindow is 3), 0 when none or not read yet.
    int errorCode() const { return m_error ? m_error->error_code : 0; }

private:
    void discard() {
        if (m_pending && m_connection != nullptr)
            xcb_discard_reply(m_connection, m_sequence);
        m_pending = false;
    }

    xcb_connection_t* m_connection = nullptr;
    unsigned int m_sequence = 0;
    bool m_pending = false;
    std::unique_ptr<Reply, XcbFree> m_reply;
    XcbErrorPtr m_error;
};
