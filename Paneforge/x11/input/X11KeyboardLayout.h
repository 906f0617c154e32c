// X11KeyboardLayout: what each key types in the active XKB layout (xkbcommon-x11 on the shared
// connection); reads the keymap only, never changes it.
#pragma once

#include "logic/ports/KeyboardLayout.h"
#include "logic/support/Expected.h"
#include "x11/connection/X11Connection.h"

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class X11KeyboardLayout final : public KeyboardLayout {
public:
    // Fails when the server has no usable XKB extension.
    static Expected<std::unique_ptr<X11KeyboardLayout>> create(X11Connection& connection);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    std::optional<char32_t> unmodifiedCharacter(std::uint32_t x11Keycode) const override;

private:
    struct Deleter {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
        void operator()(xkb_state* state) const;
    };

    X11KeyboardLayout(X11Connection& connection, std::int32_t deviceId);
    // Reads the keymap and the active group again if a change was announced since the last read.
    bool refresh() const;

    X11Connection& m_connection;
    std::int32_t m_deviceId;
    std::unique_ptr<xkb_context, Deleter> m_context;
    mutable std::unique_ptr<xkb_keymap, Deleter> m_keymap;
    mutable std::unique_ptr<xkb_state, Deleter> m_state;
    mutable bool m_stale = true;
    X11Connection::Subscription m_xkbSubscription;
};
