// X11KeyConflictProbe: one XIPassiveGrabDevice per combination, every lock variant in the same
// request; the reply lists the variants that failed (XI 2.2 protocol, "XIPassiveGrabDevice":
// "failed_modifiers"). All requests go out before any reply is read: one round trip.
#include "x11/input/X11KeyConflictProbe.h"

#include "logic/shortcuts/VirtualKeyCodes.h"
#include "x11/connection/XcbReply.h"
#include "x11/connection/XcbXkb.h"

#include <xcb/xinput.h>

#include <chrono>
#include <optional>

namespace {
// Long enough for the hotkeys' own regrab after a mapping change to have run.
constexpr std::chrono::milliseconds kAfterMappingChange(100);
} // namespace

X11KeyConflictProbe::X11KeyConflictProbe(X11Connection& connection,
                                         std::function<ModifierMapping()> modifiers)
    : m_connection(connection)
    , m_modifiers(std::move(modifiers)) {}

std::string X11KeyConflictProbe::windowManagerName() {
    xcb_connection_t* c = m_connection.raw();
    const X11Atoms& atoms = m_connection.atoms();
    XcbReply<xcb_get_property_reply_t> check(c, xcb_get_property(c, 0, m_connection.root(),
                                                                 atoms._NET_SUPPORTING_WM_CHECK,
                                                                 XCB_ATOM_WINDOW, 0, 1));
    const auto* checkReply = check.get();
    if (checkReply == nullptr || checkReply->format != 32 ||
        xcb_get_property_value_length(checkReply) < 4)
        return "the window manager";
    const xcb_window_t window =
        *static_cast<const xcb_window_t*>(xcb_get_property_value(checkReply));
    XcbReply<xcb_get_property_reply_t> name(
        c, xcb_get_property(c, 0, window, atoms._NET_WM_NAME, atoms.UTF8_STRING, 0, 64));
    const auto* nameReply = name.get();
    if (nameReply == nullptr || xcb_get_property_value_length(nameReply) <= 0)
        return "the window manager";
    std::string text(static_cast<const char*>(xcb_get_property_value(nameReply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(nameReply)));
    // A name is for people; keep it printable and short.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20)
            ch = ' ';
    return "the window manager (" + text + ")";
}

std::vector<std::string> X11KeyConflictProbe::holders(const std::vector<Shortcut>& shortcuts) {
    xcb_connection_t* c = m_connection.raw();
    const ModifierMapping modifiers = m_modifiers();
    const std::vector<std::uint16_t> locks = modifiers.lockVariants();
    struct Probe {
        xcb_keycode_t keycode = 0;
        std::vector<std::uint32_t> variants;
        XcbReply<xcb_input_xi_passive_grab_device_reply_t> reply;
    };
    std::vector<Probe> probes(shortcuts.size());
    const std::uint32_t keyPressMask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const auto keycode = VirtualKeyCodes::x11Keycode(shortcuts[i].keyCode());
        const auto mask = modifiers.xModifiers(shortcuts[i].modifierFlags());
        if (!keycode || !mask)
            continue;
        Probe& probe = probes[i];
        probe.keycode = *keycode;
        for (std::uint16_t lock : locks)
            probe.variants.push_back(static_cast<std::uint32_t>(*mask | lock));
        if (m_knownHolders.count(Combination{probe.keycode, probe.variants}) != 0)
            continue;
        probe.reply = XcbReply<xcb_input_xi_passive_grab_device_reply_t>(
            c, xcb_input_xi_passive_grab_device(
                   c, XCB_CURRENT_TIME, m_connection.root(), XCB_CURSOR_NONE, probe.keycode,
                   XCB_INPUT_DEVICE_ALL_MASTER, static_cast<std::uint16_t>(probe.variants.size()),
                   1, XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                   XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &keyPressMask, probe.variants.data()));
    }
    std::vector<std::string> result(shortcuts.size());
    std::optional<std::string> name;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        Probe& probe = probes[i];
        if (probe.variants.empty())
            continue;
        const Combination combination{probe.keycode, probe.variants};
        if (auto known = m_knownHolders.find(combination); known != m_knownHolders.end()) {
            result[i] = known->second;
            continue;
        }
        const auto* reply = probe.reply.get();
        // Ours only: an ungrab never removes another client's grab.
        xcb_input_xi_passive_ungrab_device(c, m_connection.root(), probe.keycode,
                                           XCB_INPUT_DEVICE_ALL_MASTER,
                                           static_cast<std::uint16_t>(probe.variants.size()),
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, probe.variants.data());
        if (reply == nullptr) {
            m_connection.trace().write(
                "key conflict probe: the X server refused the probe (error " +
                std::to_string(probe.reply.errorCode()) + ")");
            continue;
        }
        // A combination held with only some lock states on still fails then; like a partly
        // refused core grab, it counts as taken.
        if (reply->num_modifiers != 0) {
            if (!name)
                name = windowManagerName();
            result[i] = *name;
        }
        m_knownHolders[combination] = result[i];
    }
    m_connection.flush();
    return result;
}

void X11KeyConflictProbe::onKeyboardMappingChanged(std::function<void()> callback) {
    m_onMappingChanged = std::move(callback);
    m_mappingSubscription =
        m_connection.listen(XCB_MAPPING_NOTIFY, [this](const xcb_generic_event_t& event) {
            const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            if (mapping.request != XCB_MAPPING_POINTER)
                scheduleMappingCallback();
        });
    // The hotkeys select XKB's map and new-keyboard notifications on this connection; they
    // arrive here too.
    const xcb_query_extension_reply_t* xkb =
        xcb_get_extension_data(m_connection.raw(), &xcb_xkb_id);
    if (xkb != nullptr && xkb->present)
        m_xkbSubscription =
            m_connection.listen(xkb->first_event, [this](const xcb_generic_event_t& event) {
                const auto& any = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
                if (any.xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any.xkbType == XCB_XKB_MAP_NOTIFY)
                    scheduleMappingCallback();
            });
}

void X11KeyConflictProbe::scheduleMappingCallback() {
    if (m_pendingCallback.active())
        return;
    m_pendingCallback = m_connection.runAfter(kAfterMappingChange, [this] {
        if (m_onMappingChanged)
            m_onMappingChanged();
    });
}
