// X11HotkeyGrabber: checked grabs, one per lock-modifier variant, and the press dispatch.
#include "x11/input/X11HotkeyGrabber.h"

#include "logic/shortcuts/VirtualKeyCodes.h"
#include "x11/connection/XcbReply.h"

#include "x11/connection/XcbXkb.h"
#include <xkbcommon/xkbcommon-x11.h>

#include <array>
#include <chrono>

namespace {

constexpr std::uint8_t kBadAccess = 10;
// Longer than any auto-repeat delay in use; a key "held" longer without a repeat lost its
// release (the grab was moved while it was down), so its next press is a real one.
constexpr xcb_timestamp_t kRepeatWindowMs = 1000;

std::string describe(const Shortcut& shortcut) {
    std::string text;
    const std::uint32_t flags = shortcut.modifierFlags();
    if (flags & ModifierFlag::control)
        text += "Ctrl+";
    if (flags & ModifierFlag::alt)
        text += "Alt+";
    if (flags & ModifierFlag::shift)
        text += "Shift+";
    if (flags & ModifierFlag::super)
        text += "Super+";
    if (auto key = VirtualKeyCodes::find(shortcut.keyCode()))
        text += key->name;
    else
        text += "key code " + std::to_string(shortcut.keyCode());
    return text;
}

} // namespace

X11HotkeyGrabber::X11HotkeyGrabber(X11Connection& connection)
    : m_connection(connection) {
    xcb_connection_t* c = connection.raw();
    const xcb_setup_t* setup = xcb_get_setup(c);
    m_minKeycode = setup->min_keycode;
    m_maxKeycode = setup->max_keycode;

    m_pressSubscription = connection.listen(
        XCB_KEY_PRESS, [this](const xcb_generic_event_t& event) { onKeyPress(event); });
    m_releaseSubscription = connection.listen(
        XCB_KEY_RELEASE, [this](const xcb_generic_event_t& event) { onKeyRelease(event); });
    m_mappingSubscription =
        connection.listen(XCB_MAPPING_NOTIFY, [this](const xcb_generic_event_t& event) {
            const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            if (mapping.request != XCB_MAPPING_POINTER)
                scheduleRegrab();
        });

    // With XKB, auto-repeat is made detectable (repeats arrive as presses without releases),
    // and keymap changes are followed through XKB's own events: a connection that uses XKB
    // no longer receives the core MappingNotify of a new keyboard.
    std::uint8_t firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                    &firstEvent, nullptr) == 1) {
        m_xkbFirstEvent = firstEvent;
        XcbReply<xcb_xkb_per_client_flags_reply_t> flags(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                        XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                        XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0));
        const std::uint16_t mapParts =
            XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
            XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
            XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        xcb_xkb_select_events_aux(
            c, XCB_XKB_ID_USE_CORE_KBD,
            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0,
            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, mapParts,
            mapParts, &details);
        m_xkbSubscription =
            connection.listen(m_xkbFirstEvent, [this](const xcb_generic_event_t& event) {
                const auto& any = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
                if (any.xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any.xkbType == XCB_XKB_MAP_NOTIFY)
                    scheduleRegrab();
            });
        if (!flags.get())
            trace("X11HotkeyGrabber: detectable auto-repeat is not available");
    } else {
        trace("X11HotkeyGrabber: no XKB extension; auto-repeat is recognised by its timing");
    }
    readModifierMapping();
}

X11HotkeyGrabber::~X11HotkeyGrabber() {
    for (auto& [id, hotkey] : m_hotkeys)
        release(hotkey);
    m_connection.flush();
}

void X11HotkeyGrabber::trace(const std::string& line) const {
    if (m_connection.trace().enabled())
        m_connection.trace().write(line);
}

void X11HotkeyGrabber::readModifierMapping() {
    xcb_connection_t* c = m_connection.raw();
    XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(c, xcb_get_modifier_mapping(c));
    const int count = m_maxKeycode - m_minKeycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> keyboard(
        c, xcb_get_keyboard_mapping(c, m_minKeycode, static_cast<std::uint8_t>(count)));
    const auto* modifierReply = modifiers.get();
    const auto* keyboardReply = keyboard.get();
    if (modifierReply == nullptr || keyboardReply == nullptr) {
        trace("X11HotkeyGrabber: cannot read the modifier map; assuming Mod1 Alt, Mod4 Super");
        m_modifiers = ModifierMapping::conventional();
        return;
    }
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifierReply);
    const int perModifier = modifierReply->keycodes_per_modifier;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboardReply);
    const int keysymsLength = xcb_get_keyboard_mapping_keysyms_length(keyboardReply);
    const int perKeycode = keyboardReply->keysyms_per_keycode;

    std::array<std::vector<std::uint32_t>, 8> keysymsOfModifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
            if (keycode == 0 || keycode < m_minKeycode)
                continue;
            const int first = (keycode - m_minKeycode) * perKeycode;
            for (int column = 0; column < perKeycode && first + column < keysymsLength; ++column)
                if (keysyms[first + column] != 0)
                    keysymsOfModifier[static_cast<std::size_t>(modifier)].push_back(
                        keysyms[first + column]);
        }
    }
    m_modifiers = ModifierMapping::fromKeysyms(keysymsOfModifier);
    trace("X11HotkeyGrabber: modifiers " + m_modifiers.describe());
}

HotkeyGrabber::HotkeyId X11HotkeyGrabber::add(const Shortcut& shortcut,
                                              std::function<void()> onPress) {
    const HotkeyId id = m_nextId++;
    Hotkey& hotkey =
        m_hotkeys.emplace(id, Hotkey{shortcut, std::move(onPress), {}, {}}).first->second;
    grab(hotkey);
    m_connection.flush();
    return id;
}

void X11HotkeyGrabber::remove(HotkeyId id) {
    auto it = m_hotkeys.find(id);
    if (it == m_hotkeys.end())
        return;
    release(it->second);
    m_hotkeys.erase(it);
    m_connection.flush();
}

BindingStatus X11HotkeyGrabber::state(HotkeyId id) const {
    auto it = m_hotkeys.find(id);
    if (it == m_hotkeys.end())
        return {};
    const Hotkey& hotkey = it->second;
    if (!hotkey.combination)
        return hotkey.unavailable;
    checkPendingGrabs();
    return m_grabs.at(*hotkey.combination).status;
}

void X11HotkeyGrabber::grab(Hotkey& hotkey) {
    const Shortcut& shortcut = hotkey.shortcut;
    const auto keycode = VirtualKeyCodes::x11Keycode(shortcut.keyCode());
    if (!keycode || *keycode < m_minKeycode || *keycode > m_maxKeycode) {
        hotkey.unavailable = {BindingState::unavailable,
                              "this keyboard has no key for " + describe(shortcut)};
        trace("X11HotkeyGrabber: " + hotkey.unavailable.detail);
        return;
    }
    const auto modifiers = m_modifiers.xModifiers(shortcut.modifierFlags());
    if (!modifiers) {
        hotkey.unavailable = {BindingState::unavailable, "no key of this keyboard acts as a "
                                                         "modifier of " +
                                                             describe(shortcut)};
        trace("X11HotkeyGrabber: " + hotkey.unavailable.detail);
        return;
    }
    const Combination combination{*keycode, *modifiers};
    hotkey.combination = combination;
    auto [record, isNew] = m_grabs.try_emplace(combination);
    // Another key may hold the same combination; the first one added runs on a press.
    ++record->second.users;
    if (!isNew)
        return;

    GrabRecord& grab = record->second;
    grab.description = describe(shortcut);
    grab.lockVariants = m_modifiers.lockVariants();
    for (std::uint16_t lock : grab.lockVariants)
        grab.unchecked.push_back(xcb_grab_key_checked(m_connection.raw(), 1, m_connection.root(),
                                                      static_cast<std::uint16_t>(*modifiers | lock),
                                                      *keycode, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC));
    // The answers are read together, at the next use or when the main loop next runs: binding
    // every shortcut costs one round trip, not one per key.
    if (!m_pendingCheck.active())
        m_pendingCheck =
            m_connection.runAfter(std::chrono::milliseconds(0), [this] { checkPendingGrabs(); });
}

void X11HotkeyGrabber::checkPendingGrabs() const {
    m_pendingCheck.reset();
    xcb_connection_t* c = m_connection.raw();
    for (auto& [combination, grab] : m_grabs) {
        if (grab.unchecked.empty())
            continue;
        std::vector<std::uint16_t> granted;
        bool refused = false;
        int otherError = 0;
        for (std::size_t i = 0; i < grab.unchecked.size(); ++i) {
            XcbErrorPtr error = checkXcbRequest(c, grab.unchecked[i]);
            if (!error)
                granted.push_back(grab.lockVariants[i]);
            else if (error->error_code == kBadAccess)
                refused = true;
            else
                otherError = error->error_code;
        }
        grab.unchecked.clear();
        if (!refused && otherError == 0) {
            grab.granted = std::move(granted);
            continue;
        }
        // Partly grabbed would work only with some lock states; inert is easier to understand.
        for (std::uint16_t lock : granted)
            xcb_ungrab_key(c, combination.first, m_connection.root(),
                           static_cast<std::uint16_t>(combination.second | lock));
        grab.status = refused
                          ? BindingStatus{BindingState::taken,
                                          grab.description + " is already taken by another program"}
                          : BindingStatus{BindingState::unavailable,
                                          "the X server refused " + grab.description + " (error " +
                                              std::to_string(otherError) + ")"};
        trace("X11HotkeyGrabber: " + grab.status.detail);
    }
    m_connection.flush();
}

void X11HotkeyGrabber::release(Hotkey& hotkey) {
    if (!hotkey.combination)
        return;
    auto it = m_grabs.find(*hotkey.combination);
    hotkey.combination.reset();
    if (it == m_grabs.end() || --it->second.users > 0)
        return;
    checkPendingGrabs();
    ungrabVariants(it->first, it->second.granted);
    m_grabs.erase(it);
}

void X11HotkeyGrabber::ungrabVariants(const Combination& combination,
                                      const std::vector<std::uint16_t>& variants) {
    for (std::uint16_t lock : variants)
        xcb_ungrab_key(m_connection.raw(), combination.first, m_connection.root(),
                       static_cast<std::uint16_t>(combination.second | lock));
}

void X11HotkeyGrabber::regrabAll() {
    for (auto& [id, hotkey] : m_hotkeys)
        release(hotkey);
    m_held.clear();
    readModifierMapping();
    for (auto& [id, hotkey] : m_hotkeys)
        grab(hotkey);
    m_connection.flush();
}

void X11HotkeyGrabber::scheduleRegrab() {
    // A layout switch brings a burst of notifications; one regrab after the burst is enough.
    if (m_pendingRegrab.active())
        return;
    m_pendingRegrab = m_connection.runAfter(std::chrono::milliseconds(0), [this] {
        trace("X11HotkeyGrabber: keyboard mapping changed; grabbing again");
        regrabAll();
    });
}

void X11HotkeyGrabber::onKeyPress(const xcb_generic_event_t& event) {
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    const bool repeatAfterRelease = m_lastRelease && m_lastRelease->first == press.detail &&
                                    press.time - m_lastRelease->second <= 1;
    m_lastRelease.reset();
    auto [held, firstPress] = m_held.try_emplace(press.detail, press.time);
    const bool repeat =
        repeatAfterRelease || (!firstPress && press.time - held->second < kRepeatWindowMs);
    held->second = press.time;
    if (repeat)
        return;
    const std::uint16_t modifiers = m_modifiers.shortcutBits(press.state);
    checkPendingGrabs();
    for (auto& [id, hotkey] : m_hotkeys) {
        if (hotkey.combination && hotkey.combination->first == press.detail &&
            hotkey.combination->second == modifiers &&
            m_grabs.at(*hotkey.combination).status.state == BindingState::active) {
            // A copy: the handler may remove its own hotkey.
            if (auto handler = hotkey.onPress)
                handler();
            return;
        }
    }
}

void X11HotkeyGrabber::onKeyRelease(const xcb_generic_event_t& event) {
    const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
    m_held.erase(release.detail);
    m_lastRelease = std::make_pair(release.detail, release.time);
}
