// X11HotkeyGrabber: checked grabs, one per lock-modifier variant, and the press dispatch.
#include "x11/input/X11HotkeyGrabber.h"

#include "logic/shortcuts/ShortcutText.h"

#include "logic/desktoprules/KeyGrabPlan.h"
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

std::optional<X11HotkeyGrabber::Combination>
X11HotkeyGrabber::combinationOf(const Shortcut& shortcut, BindingStatus& unavailable) const {
    const auto keycode = VirtualKeyCodes::x11Keycode(shortcut.keyCode());
    if (!keycode || *keycode < m_minKeycode || *keycode > m_maxKeycode) {
        unavailable = {BindingState::unavailable,
                       "this keyboard has no key for " + ShortcutText::describe(shortcut)};
        return std::nullopt;
    }
    const auto modifiers = m_modifiers.xModifiers(shortcut.modifierFlags());
    if (!modifiers) {
        unavailable = {BindingState::unavailable, "no key of this keyboard acts as a modifier of " +
                                                      ShortcutText::describe(shortcut)};
        return std::nullopt;
    }
    return Combination{*keycode, *modifiers};
}

void X11HotkeyGrabber::grab(Hotkey& hotkey) {
    const auto combination = combinationOf(hotkey.shortcut, hotkey.unavailable);
    if (!combination) {
        trace("X11HotkeyGrabber: " + hotkey.unavailable.detail);
        return;
    }
    hotkey.combination = combination;
    auto [record, isNew] = m_grabs.try_emplace(*combination);
    // Another key may hold the same combination; the first one added runs on a press.
    ++record->second.users;
    if (!isNew)
        return;

    GrabRecord& grab = record->second;
    grab.description = ShortcutText::describe(hotkey.shortcut);
    grab.lockVariants = m_modifiers.lockVariants();
    requestVariants(*combination, grab, grab.lockVariants);
}

void X11HotkeyGrabber::requestVariants(const Combination& combination, GrabRecord& grab,
                                       const std::vector<std::uint16_t>& variants) {
    for (std::uint16_t lock : variants) {
        grab.requested.push_back(lock);
        grab.unchecked.push_back(
            xcb_grab_key_checked(m_connection.raw(), 1, m_connection.root(),
                                 static_cast<std::uint16_t>(combination.second | lock),
                                 combination.first, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        ++m_keyGrabRequests;
    }
    // The answers are read together, at the next use or when the main loop next runs: binding
    // every shortcut costs one round trip, not one per key.
    if (!variants.empty() && !m_pendingCheck.active())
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
                granted.push_back(grab.requested[i]);
            else if (error->error_code == kBadAccess)
                refused = true;
            else
                otherError = error->error_code;
        }
        grab.unchecked.clear();
        grab.requested.clear();
        // Variants carried over from the previous keyboard mapping were granted before.
        grab.granted.insert(grab.granted.end(), granted.begin(), granted.end());
        if (!refused && otherError == 0) {
            grab.status = {BindingState::active, {}};
            continue;
        }
        // Partly grabbed would work only with some lock states; inert is easier to understand.
        for (std::uint16_t lock : grab.granted) {
            xcb_ungrab_key(c, combination.first, m_connection.root(),
                           static_cast<std::uint16_t>(combination.second | lock));
            ++m_keyGrabRequests;
        }
        grab.granted.clear();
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
    for (std::uint16_t lock : variants) {
        xcb_ungrab_key(m_connection.raw(), combination.first, m_connection.root(),
                       static_cast<std::uint16_t>(combination.second | lock));
        ++m_keyGrabRequests;
    }
}

void X11HotkeyGrabber::regrabChanged() {
    ++m_mappingChangesHandled;
    // Earlier grabs' answers first: what is in force decides what carries over.
    checkPendingGrabs();
    readModifierMapping();

    std::map<KeyGrabPlan::Combination, KeyGrabPlan::Held> held;
    for (const auto& [combination, grab] : m_grabs)
        held[{combination.first, combination.second}] = {grab.lockVariants, grab.granted};
    std::map<HotkeyId, std::optional<Combination>> combinations;
    std::map<KeyGrabPlan::Combination, std::vector<std::uint16_t>> wanted;
    for (auto& [id, hotkey] : m_hotkeys) {
        auto combination = combinationOf(hotkey.shortcut, hotkey.unavailable);
        if (combination)
            wanted[{combination->first, combination->second}] = m_modifiers.lockVariants();
        combinations[id] = combination;
    }
    const KeyGrabPlan plan = KeyGrabPlan::between(held, wanted);

    std::map<Combination, GrabRecord> grabs;
    for (const KeyGrabPlan::Combination& combination : plan.unchanged) {
        auto old = m_grabs.find({combination.keycode, combination.modifiers});
        GrabRecord& kept = grabs[old->first] = std::move(old->second);
        kept.users = 0;
    }
    // The new grabs go out before the old ones are released: the server handles one client's
    // requests in order, so no press can find a shortcut without its grab in between.
    for (const auto& [combination, change] : plan.changed) {
        GrabRecord& grab = grabs[{combination.keycode, combination.modifiers}];
        grab.lockVariants = wanted.at(combination);
        grab.granted = change.carriedOver;
        requestVariants({combination.keycode, combination.modifiers}, grab, change.toRequest);
    }
    for (const KeyGrabPlan::Grab& old : plan.toRelease) {
        xcb_ungrab_key(m_connection.raw(), old.keycode, m_connection.root(), old.modifiers);
        ++m_keyGrabRequests;
    }
    m_grabs = std::move(grabs);

    for (auto& [id, hotkey] : m_hotkeys) {
        hotkey.combination = combinations.at(id);
        if (!hotkey.combination) {
            trace("X11HotkeyGrabber: " + hotkey.unavailable.detail);
            continue;
        }
        GrabRecord& grab = m_grabs.at(*hotkey.combination);
        if (grab.users++ == 0 && grab.description.empty())
            grab.description = ShortcutText::describe(hotkey.shortcut);
    }
    if (plan.touchesNothing()) {
        trace("X11HotkeyGrabber: keyboard mapping changed; grabs unchanged");
        return;
    }
    // A key held while its grab moved may never report its release to us.
    for (const auto& [combination, change] : plan.changed)
        m_held.erase(combination.keycode);
    for (const KeyGrabPlan::Grab& old : plan.toRelease)
        m_held.erase(old.keycode);
    std::size_t requested = 0;
    for (const auto& [combination, change] : plan.changed)
        requested += change.toRequest.size();
    trace("X11HotkeyGrabber: keyboard mapping changed; " + std::to_string(requested) +
          " grabs taken, " + std::to_string(plan.toRelease.size()) + " released");
    m_connection.flush();
}

void X11HotkeyGrabber::scheduleRegrab() {
    // A layout switch brings a burst of notifications; one regrab after the burst is enough.
    if (m_pendingRegrab.active())
        return;
    m_pendingRegrab =
        m_connection.runAfter(std::chrono::milliseconds(0), [this] { regrabChanged(); });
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
