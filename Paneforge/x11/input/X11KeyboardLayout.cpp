// X11KeyboardLayout: the keymap is read lazily, after XKB announces a change of the keymap or of
// the active group (a layout switch).
#include "x11/input/X11KeyboardLayout.h"

#include "x11/connection/XcbXkb.h"
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

bool isKeypadKeysym(xkb_keysym_t keysym) {
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_9;
}

} // namespace

void X11KeyboardLayout::Deleter::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}
void X11KeyboardLayout::Deleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}
void X11KeyboardLayout::Deleter::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

Expected<std::unique_ptr<X11KeyboardLayout>> X11KeyboardLayout::create(X11Connection& connection) {
    xcb_connection_t* c = connection.raw();
    std::uint8_t firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                    &firstEvent, nullptr) != 1)
        return Error{"the X server has no usable XKB extension"};
    const std::int32_t deviceId = xkb_x11_get_core_keyboard_device_id(c);
    if (deviceId < 0)
        return Error{"the X server reports no core keyboard"};
    std::unique_ptr<X11KeyboardLayout> layout(new X11KeyboardLayout(connection, deviceId));
    if (!layout->m_context)
        return Error{"cannot create an XKB context"};

    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_aux(c, static_cast<xcb_xkb_device_spec_t>(deviceId), events, 0, events,
                              mapParts, mapParts, &details);
    X11KeyboardLayout* raw = layout.get();
    layout->m_xkbSubscription =
        connection.listen(firstEvent, [raw](const xcb_generic_event_t& event) {
            const auto& any = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            // State events about the modifiers alone (a drag over zones follows them) leave the
            // keymap and its group as they are.
            const bool groupChanged = any.xkbType == XCB_XKB_STATE_NOTIFY &&
                                      (any.changed & XCB_XKB_STATE_PART_GROUP_STATE) != 0;
            if (any.xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any.xkbType == XCB_XKB_MAP_NOTIFY ||
                groupChanged)
                raw->m_stale = true;
        });
    connection.flush();
    return layout;
}

X11KeyboardLayout::X11KeyboardLayout(X11Connection& connection, std::int32_t deviceId)
    : m_connection(connection)
    , m_deviceId(deviceId)
    , m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

X11KeyboardLayout::~X11KeyboardLayout() = default;

bool X11KeyboardLayout::refresh() const {
    if (!m_stale && m_keymap && m_state)
        return true;
    xcb_connection_t* c = m_connection.raw();
    std::unique_ptr<xkb_keymap, Deleter> keymap(xkb_x11_keymap_new_from_device(
        m_context.get(), c, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        if (m_connection.trace().enabled())
            m_connection.trace().write("X11KeyboardLayout: cannot read the keymap");
        return false;
    }
    std::unique_ptr<xkb_state, Deleter> state(
        xkb_x11_state_new_from_device(keymap.get(), c, m_deviceId));
    if (!state)
        return false;
    m_keymap = std::move(keymap);
    m_state = std::move(state);
    m_stale = false;
    return true;
}

std::optional<char32_t> X11KeyboardLayout::unmodifiedCharacter(std::uint32_t x11Keycode) const {
    if (!refresh() || x11Keycode < xkb_keymap_min_keycode(m_keymap.get()) ||
        x11Keycode > xkb_keymap_max_keycode(m_keymap.get()))
        return std::nullopt;
    // The active group of the key (a key with fewer groups wraps or clamps as XKB says).
    const xkb_layout_index_t group = xkb_state_key_get_layout(m_state.get(), x11Keycode);
    if (group == XKB_LAYOUT_INVALID)
        return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), x11Keycode, group, 0, &syms);
    if (count == 1) {
        if (const std::uint32_t character = xkb_keysym_to_utf32(syms[0]); character != 0)
            return static_cast<char32_t>(character);
    }
    // Keypad keys type their digit only at the Num Lock level; that digit names them better
    // than nothing.
    count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), x11Keycode, group, 1, &syms);
    if (count == 1 && isKeypadKeysym(syms[0])) {
        if (const std::uint32_t character = xkb_keysym_to_utf32(syms[0]); character != 0)
            return static_cast<char32_t>(character);
    }
    return std::nullopt;
}
