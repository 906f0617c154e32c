// X11WindowSystem: tracks monitors, struts, clients and activation from events, and moves
// windows with _NET_MOVERESIZE_WINDOW (EWMH 1.5, "_NET_MOVERESIZE_WINDOW").
#include "x11/windows/X11WindowSystem.h"

#include "logic/desktoprules/WindowManagerQuirks.h"
#include "logic/support/TextEncoding.h"
#include "x11/connection/XcbReply.h"
#include "x11/windows/X11AppRef.h"
#include "x11/windows/X11ScreenRef.h"
#include "x11/windows/X11WindowRef.h"

#include <xcb/randr.h>

#include <algorithm>
#include <unistd.h>

namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// The EDID base block, in the 32-bit units of a property request.
constexpr std::uint32_t kEdidWords = 128 / 4;

std::optional<EdidIdentity> edidOf(XcbReply<xcb_randr_get_output_property_reply_t>& edid) {
    const auto* reply = edid.get();
    if (!reply || reply->format != 8)
        return std::nullopt;
    const auto* bytes = xcb_randr_get_output_property_data(reply);
    const int length = xcb_randr_get_output_property_data_length(reply);
    return EdidIdentity::parse(
        std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(std::max(length, 0))));
}

// What Paneforge hears from a window of the client list: its properties, and its moves and end.
constexpr uint32_t kClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// What Paneforge hears from a window manager's frame: whether the manager grabs the keyboard to
// it, as mutter and muffin do while they move or resize the window.
constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_FOCUS_CHANGE;

// How often one request is sent again: after new decorations, or after the window manager
// maximized the window meanwhile.
constexpr int kMaximumResends = 3;

// Titles may be long; a megabyte is more than any real one and bounds what a client can make
// us read.
constexpr uint32_t kLongPropertyLength = 256 * 1024;

PropertyReply requestProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                              uint32_t length = 64) {
    return PropertyReply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, length));
}

std::vector<long> cardinalsOf(PropertyReply& reply) {
    std::vector<long> values;
    const auto* r = reply.get();
    if (r == nullptr || r->format != 32)
        return values;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
    const int count = xcb_get_property_value_length(r) / 4;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<long>(static_cast<int32_t>(data[i])));
    return values;
}

std::vector<xcb_window_t> idsOf(PropertyReply& reply) {
    std::vector<xcb_window_t> ids;
    const auto* r = reply.get();
    if (r == nullptr || r->format != 32)
        return ids;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
    const int count = xcb_get_property_value_length(r) / 4;
    ids.assign(data, data + count);
    return ids;
}

std::optional<std::string> bytesOf(PropertyReply& reply) {
    const auto* r = reply.get();
    if (r == nullptr || r->format != 8 || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       static_cast<std::size_t>(xcb_get_property_value_length(r)));
}

std::array<long, 4> extentsOf(PropertyReply& reply) {
    const std::vector<long> values = cardinalsOf(reply);
    std::array<long, 4> extents{};
    if (values.size() >= 4) {
        for (std::size_t i = 0; i < 4; ++i)
            extents[i] = std::max(0L, values[i]);
    }
    return extents;
}

} // namespace

X11WindowSystem::X11WindowSystem(X11Connection* connection, std::string unavailableReason,
                                 const TraceLog& trace, Timing timing)
    : m_connection(connection)
    , m_unavailableReason(std::move(unavailableReason))
    , m_trace(trace)
    , m_timing(timing)
    , m_ownPid(static_cast<long>(getpid()))
    , m_self(std::make_shared<X11WindowSystem*>(this)) {}

X11WindowSystem::~X11WindowSystem() {
    // Refs and completions that outlive the window system see it gone.
    m_self.reset();
    for (auto& [id, tracked] : m_windows)
        tracked.state->valid = false;
    if (m_connection != nullptr && m_questioner != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_connection->raw(), m_questioner);
        m_connection->flush();
    }
}

void X11WindowSystem::trace(const std::string& line) const {
    m_trace.write("X11WindowSystem: " + line);
}

void X11WindowSystem::start(std::function<void(Expected<Done>)> completion) {
    if (m_connection == nullptr) {
        completion(Error{m_unavailableReason.empty() ? "no X display" : m_unavailableReason});
        return;
    }
    // Asynchronous, as the window manager expects: the first reads happen from the loop.
    auto shared = std::make_shared<std::function<void(Expected<Done>)>>(std::move(completion));
    m_deferred.push_back(m_connection->runAfter(std::chrono::milliseconds(0), [this, shared] {
        if (m_connection->hasError()) {
            (*shared)(Error{"the connection to the X server is broken"});
            return;
        }
        initialize();
        (*shared)(Done{});
    }));
}

void X11WindowSystem::initialize() {
    selectRootEvents();
    subscribe();
    m_questioner = xcb_generate_id(m_connection->raw());
    xcb_create_window(m_connection->raw(), XCB_COPY_FROM_PARENT, m_questioner, m_connection->root(),
                      -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    readWindowManager();
    probeWindowManager();
    readCurrentDesktop();
    readMonitors(false);
    readClientList(false);
    readActiveWindow(false);
    readStruts();
    if (m_trace.enabled()) {
        std::string text = "started; screens:";
        for (const ScreenPtr& screen : m_screens)
            text += " [" + screen->description() + " visible " +
                    screen->visibleFrame().description() + "]";
        text +=
            hasWindowManager() ? "; a window manager is running" : "; no EWMH window manager yet";
        trace(text);
    }
}

void X11WindowSystem::selectRootEvents() {
    xcb_connection_t* c = m_connection->raw();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_connection->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_randr_select_input(c, m_connection->root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
}

void X11WindowSystem::subscribe() {
    auto& c = *m_connection;
    m_subscriptions.push_back(
        c.listen(XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t& e) { onProperty(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_CONFIGURE_NOTIFY, [this](const xcb_generic_event_t& e) { onConfigure(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_DESTROY_NOTIFY, [this](const xcb_generic_event_t& e) { onDestroy(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_REPARENT_NOTIFY, [this](const xcb_generic_event_t& e) { onReparent(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_MAP_NOTIFY, [this](const xcb_generic_event_t& e) { onRootChildMapping(e); }));
    m_subscriptions.push_back(c.listen(
        XCB_UNMAP_NOTIFY, [this](const xcb_generic_event_t& e) { onRootChildMapping(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_FOCUS_IN, [this](const xcb_generic_event_t& e) { onFrameFocus(e); }));
    m_subscriptions.push_back(
        c.listen(XCB_FOCUS_OUT, [this](const xcb_generic_event_t& e) { onFrameFocus(e); }));
    m_subscriptions.push_back(c.listen(0, [this](const xcb_generic_event_t& e) { onError(e); }));
    m_subscriptions.push_back(c.listen(
        XCB_SELECTION_NOTIFY, [this](const xcb_generic_event_t& e) { onSelectionNotify(e); }));
    m_subscriptions.push_back(c.listenRandr([this](const xcb_generic_event_t&) {
        readMonitors(true);
        readStruts();
    }));
}

// ---- reading the desktop ----

void X11WindowSystem::readWindowManager() {
    xcb_connection_t* c = m_connection->raw();
    const X11Atoms& atoms = m_connection->atoms();
    PropertyReply check = requestProperty(c, m_connection->root(), atoms._NET_SUPPORTING_WM_CHECK);
    PropertyReply supported = requestProperty(c, m_connection->root(), atoms._NET_SUPPORTED, 4096);
    const std::vector<xcb_window_t> ids = idsOf(check);
    m_windowManagerWindow = XCB_WINDOW_NONE;
    m_windowManagerName.clear();
    if (!ids.empty() && ids[0] != XCB_WINDOW_NONE) {
        // A window manager that died leaves the property behind; its check window is gone.
        PropertyReply own = requestProperty(c, ids[0], atoms._NET_SUPPORTING_WM_CHECK);
        PropertyReply name = requestProperty(c, ids[0], atoms._NET_WM_NAME, 256);
        const std::vector<xcb_window_t> confirmed = idsOf(own);
        if (!confirmed.empty() && confirmed[0] == ids[0]) {
            m_windowManagerWindow = ids[0];
            m_windowManagerName = TextEncoding::validUtf8(bytesOf(name).value_or(""));
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, ids[0], XCB_CW_EVENT_MASK, &mask);
        }
    }
    m_supported.clear();
    for (xcb_window_t atom : idsOf(supported))
        m_supported.insert(atom);
    trace(hasWindowManager() ? "an EWMH window manager is running: " + m_windowManagerName
                             : "no EWMH window manager");
}

void X11WindowSystem::readMonitors(bool report) {
    xcb_connection_t* c = m_connection->raw();
    XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        c, xcb_randr_get_monitors(c, m_connection->root(), 1));
    XcbReply<xcb_get_geometry_reply_t> rootGeometry(c, xcb_get_geometry(c, m_connection->root()));
    if (!monitors || !rootGeometry)
        return;
    struct Raw {
        XcbReply<xcb_get_atom_name_reply_t> name;
        RootBox box;
        bool primary;
        // The EDID of the monitor's first output; none for a monitor without outputs.
        XcbReply<xcb_randr_get_output_property_reply_t> edid;
    };
    std::vector<Raw> raw;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        raw.push_back({XcbReply<xcb_get_atom_name_reply_t>(c, xcb_get_atom_name(c, it.data->name)),
                       RootBox{it.data->x, it.data->y, it.data->width, it.data->height},
                       it.data->primary != 0,
                       {}});
        if (xcb_randr_monitor_info_outputs_length(it.data) > 0)
            raw.back().edid = XcbReply<xcb_randr_get_output_property_reply_t>(
                c, xcb_randr_get_output_property(c, xcb_randr_monitor_info_outputs(it.data)[0],
                                                 m_connection->atoms().EDID, XCB_ATOM_ANY, 0,
                                                 kEdidWords, 0, 0));
    }
    std::vector<RootMonitor> list;
    for (Raw& monitor : raw) {
        std::string name = "monitor";
        if (const auto* reply = monitor.name.get())
            name.assign(xcb_get_atom_name_name(reply),
                        static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
        RootMonitor entry{name, monitor.box, edidOf(monitor.edid)};
        // The primary monitor first (the screen with the menu bar, in the design's words).
        if (monitor.primary)
            list.insert(list.begin(), entry);
        else
            list.push_back(entry);
    }
    if (list.empty()) {
        // No RandR monitor at all: the whole root is one screen.
        list.push_back({"root", RootBox{0, 0, rootGeometry->width, rootGeometry->height}});
    }
    const std::vector<RootMonitor> previous = m_geometry.monitors();
    const bool changed = previous != list || m_geometry.rootWidth() != rootGeometry->width ||
                         m_geometry.rootHeight() != rootGeometry->height;
    if (!changed && !m_screens.empty())
        return;
    m_geometry = RootGeometry(list, rootGeometry->width, rootGeometry->height);

    std::weak_ptr<X11WindowSystem*> self = m_self;
    std::vector<ScreenPtr> screens;
    for (const RootMonitor& monitor : list) {
        screens.push_back(std::make_shared<X11ScreenRef>(
            monitor, m_geometry.screenFrame(monitor.box),
            [self](const RootBox& box) -> std::optional<Rect> {
                auto system = self.lock();
                if (!system)
                    return std::nullopt;
                return (*system)->m_geometry.visibleFrame(box, (*system)->m_struts);
            }));
    }
    const std::vector<ScreenPtr> old = std::exchange(m_screens, screens);
    // Window space moves with the layout; frames are re-expressed without events, since no
    // window moved.
    refreshAllFrames();
    if (!report)
        return;
    ScreenLayoutChangedEvent event;
    for (const ScreenPtr& screen : m_screens) {
        const auto& monitor = static_cast<const X11ScreenRef&>(*screen).monitor();
        auto match = std::find_if(old.begin(), old.end(), [&](const ScreenPtr& o) {
            return static_cast<const X11ScreenRef&>(*o).monitor().name == monitor.name;
        });
        if (match == old.end())
            event.added.push_back(screen);
        else if ((*match)->frame() != screen->frame())
            event.changed.push_back(screen);
        else
            event.unchanged.push_back(screen);
    }
    for (const ScreenPtr& o : old) {
        if (std::none_of(m_screens.begin(), m_screens.end(),
                         [&](const ScreenPtr& s) { return s->sameScreen(*o); }))
            event.removed.push_back(o);
    }
    if (m_layoutChanged)
        m_layoutChanged(event);
}

void X11WindowSystem::readStruts() {
    xcb_connection_t* c = m_connection->raw();
    const X11Atoms& atoms = m_connection->atoms();
    // Panels that no window manager manages are children of the root; managed ones are in the
    // client list. Both count.
    XcbReply<xcb_query_tree_reply_t> tree(c, xcb_query_tree(c, m_connection->root()));
    std::set<xcb_window_t> candidates(m_order.begin(), m_order.end());
    candidates.insert(m_ignored.begin(), m_ignored.end());
    if (const auto* t = tree.get()) {
        const xcb_window_t* children = xcb_query_tree_children(t);
        candidates.insert(children, children + xcb_query_tree_children_length(t));
    }
    struct Request {
        xcb_window_t window;
        XcbReply<xcb_get_window_attributes_reply_t> attributes;
        PropertyReply partial;
        PropertyReply full;
    };
    std::vector<Request> requests;
    requests.reserve(candidates.size());
    for (xcb_window_t window : candidates) {
        requests.push_back(
            {window,
             XcbReply<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes(c, window)),
             requestProperty(c, window, atoms._NET_WM_STRUT_PARTIAL),
             requestProperty(c, window, atoms._NET_WM_STRUT)});
    }
    std::vector<Strut> struts;
    for (Request& request : requests) {
        const auto* attributes = request.attributes.get();
        if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            request.partial = {};
            request.full = {};
            continue;
        }
        const std::vector<long> partial = cardinalsOf(request.partial);
        const std::vector<long> full = cardinalsOf(request.full);
        if (partial.size() >= 12)
            struts.push_back(Strut::fromPartial(partial));
        else if (full.size() >= 4)
            struts.push_back(
                Strut::fromFull(full, m_geometry.rootWidth(), m_geometry.rootHeight()));
        else
            continue;
        if (m_strutWatched.insert(request.window).second) {
            // A window of the client list keeps the events it was already selected for.
            const bool listed = m_windows.count(request.window) || m_ignored.count(request.window);
            const uint32_t mask = listed ? kClientEvents : uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(c, request.window, XCB_CW_EVENT_MASK, &mask);
        }
    }
    m_struts = std::move(struts);
}

bool X11WindowSystem::readClientList(bool report) {
    xcb_connection_t* c = m_connection->raw();
    PropertyReply list =
        requestProperty(c, m_connection->root(), m_connection->atoms()._NET_CLIENT_LIST, 65536);
    const std::vector<xcb_window_t> clients = idsOf(list);
    const std::set<xcb_window_t> present(clients.begin(), clients.end());

    std::vector<xcb_window_t> gone;
    for (xcb_window_t id : m_order) {
        if (present.count(id) == 0)
            gone.push_back(id);
    }
    bool panelsChanged = false;
    for (xcb_window_t id : gone) {
        panelsChanged = panelsChanged || m_strutWatched.count(id) != 0;
        forget(id, report);
    }
    for (auto it = m_ignored.begin(); it != m_ignored.end();) {
        if (present.count(*it)) {
            ++it;
            continue;
        }
        panelsChanged = panelsChanged || m_strutWatched.count(*it) != 0;
        it = m_ignored.erase(it);
    }

    std::vector<xcb_window_t> created;
    std::vector<xcb_window_t> joined;
    for (xcb_window_t id : clients) {
        if (m_windows.count(id) || m_ignored.count(id))
            continue;
        joined.push_back(id);
        if (track(id))
            created.push_back(id);
    }
    // Only the newcomers can be new panels: one batched read, not every window's struts again.
    {
        std::vector<PropertyReply> partials;
        std::vector<PropertyReply> fulls;
        for (xcb_window_t id : joined) {
            partials.push_back(requestProperty(c, id, m_connection->atoms()._NET_WM_STRUT_PARTIAL));
            fulls.push_back(requestProperty(c, id, m_connection->atoms()._NET_WM_STRUT));
        }
        for (std::size_t i = 0; i < partials.size(); ++i) {
            panelsChanged = panelsChanged || !cardinalsOf(partials[i]).empty() ||
                            !cardinalsOf(fulls[i]).empty();
        }
    }
    // Keep the window manager's order.
    std::vector<xcb_window_t> order;
    for (xcb_window_t id : clients) {
        if (m_windows.count(id))
            order.push_back(id);
    }
    m_order = std::move(order);
    if (report) {
        for (xcb_window_t id : created) {
            if (Tracked* tracked = findClient(id); tracked && m_created)
                m_created(WindowCreatedEvent{true, tracked->ref});
        }
    }
    updateMainWindows(report);
    return panelsChanged;
}

std::shared_ptr<X11WindowState> X11WindowSystem::track(xcb_window_t client) {
    xcb_connection_t* c = m_connection->raw();
    const X11Atoms& atoms = m_connection->atoms();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(c, xcb_get_window_attributes(c, client));
    PropertyReply type = requestProperty(c, client, atoms._NET_WM_WINDOW_TYPE);
    PropertyReply pid = requestProperty(c, client, atoms._NET_WM_PID);
    PropertyReply wmClass = requestProperty(c, client, XCB_ATOM_WM_CLASS, 1024);
    // A window already gone is not ignored: the X server hands its id out again, and a client
    // list read before the window manager caught up may hold the id of a new window next time.
    if (!attributes)
        return nullptr;
    if (attributes->override_redirect) {
        ignore(client);
        return nullptr;
    }
    // Normal windows and dialogs are placed; docks, desktops, menus, notifications and the like
    // are not. The types are listed by preference and the first standard one counts; a window
    // without one is normal (EWMH, _NET_WM_WINDOW_TYPE).
    const xcb_atom_t standardTypes[] = {
        atoms._NET_WM_WINDOW_TYPE_NORMAL,        atoms._NET_WM_WINDOW_TYPE_DIALOG,
        atoms._NET_WM_WINDOW_TYPE_UTILITY,       atoms._NET_WM_WINDOW_TYPE_DOCK,
        atoms._NET_WM_WINDOW_TYPE_DESKTOP,       atoms._NET_WM_WINDOW_TYPE_TOOLBAR,
        atoms._NET_WM_WINDOW_TYPE_MENU,          atoms._NET_WM_WINDOW_TYPE_SPLASH,
        atoms._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, atoms._NET_WM_WINDOW_TYPE_POPUP_MENU,
        atoms._NET_WM_WINDOW_TYPE_TOOLTIP,       atoms._NET_WM_WINDOW_TYPE_NOTIFICATION,
        atoms._NET_WM_WINDOW_TYPE_COMBO,         atoms._NET_WM_WINDOW_TYPE_DND};
    const std::vector<xcb_window_t> types = idsOf(type);
    const auto known = std::find_first_of(types.begin(), types.end(), std::begin(standardTypes),
                                          std::end(standardTypes));
    if (known != types.end() && *known != atoms._NET_WM_WINDOW_TYPE_NORMAL &&
        *known != atoms._NET_WM_WINDOW_TYPE_DIALOG) {
        ignore(client);
        return nullptr;
    }
    auto state = std::make_shared<X11WindowState>();
    state->client = client;
    if (const std::vector<long> pids = cardinalsOf(pid); !pids.empty() && pids[0] > 0)
        state->pid = pids[0];
    if (state->pid && *state->pid == m_ownPid) {
        ignore(client);
        return nullptr;
    }
    if (auto bytes = bytesOf(wmClass)) {
        const std::size_t split = bytes->find('\0');
        state->instanceName = TextEncoding::validUtf8(bytes->substr(0, split));
        if (split != std::string::npos) {
            std::string rest = bytes->substr(split + 1);
            state->className = TextEncoding::validUtf8(rest.substr(0, rest.find('\0')));
        }
    }
    // Listen before reading, so no change slips between the read and the subscription.
    xcb_change_window_attributes(c, client, XCB_CW_EVENT_MASK, &kClientEvents);
    resolveTopLevel(*state);
    if (!state->valid)
        return nullptr; // gone meanwhile
    readTitle(*state);
    readState(*state);
    readDesktop(*state);
    readExtents(*state);
    readSizeHints(*state);
    state->frame = m_geometry.windowSpaceFromRoot(state->outerBox());
    auto ref = std::make_shared<X11WindowRef>(state, m_self);
    m_windows[client] = Tracked{state, ref};
    return state;
}

void X11WindowSystem::ignore(xcb_window_t client) {
    m_ignored.insert(client);
    // Its end is heard, so that a new window given the same id is looked at afresh.
    xcb_change_window_attributes(m_connection->raw(), client, XCB_CW_EVENT_MASK, &kClientEvents);
}

void X11WindowSystem::resolveTopLevel(X11WindowState& state) {
    xcb_connection_t* c = m_connection->raw();
    XcbReply<xcb_get_geometry_reply_t> geometry(c, xcb_get_geometry(c, state.client));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        c, xcb_translate_coordinates(c, state.client, m_connection->root(), 0, 0));
    xcb_window_t current = state.client;
    // Walk up to the child of the root; window managers reparent one or two levels deep.
    for (int depth = 0; depth < 8; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(c, xcb_query_tree(c, current));
        if (!tree) {
            state.valid = false;
            return;
        }
        if (tree->parent == m_connection->root() || tree->parent == XCB_WINDOW_NONE)
            break;
        current = tree->parent;
    }
    XcbReply<xcb_get_geometry_reply_t> top(c, xcb_get_geometry(c, current));
    if (!geometry || !origin || !top) {
        state.valid = false;
        return;
    }
    if (current != state.topLevel) {
        state.heldByWindowManager = false;
        if (current != state.client)
            xcb_change_window_attributes(c, current, XCB_CW_EVENT_MASK, &kFrameEvents);
    }
    state.topLevel = current;
    state.width = geometry->width;
    state.height = geometry->height;
    state.topX = top->x;
    state.topY = top->y;
    state.offsetX = origin->dst_x - top->x;
    state.offsetY = origin->dst_y - top->y;
    state.parentOffsetX = state.offsetX - (geometry->x + geometry->border_width);
    state.parentOffsetY = state.offsetY - (geometry->y + geometry->border_width);
}

std::string X11WindowSystem::currentTitle(X11WindowState& state) {
    if (state.titleStale && state.valid)
        readTitle(state);
    return state.title;
}

void X11WindowSystem::readTitle(X11WindowState& state) {
    state.titleStale = false;
    xcb_connection_t* c = m_connection->raw();
    PropertyReply netName =
        requestProperty(c, state.client, m_connection->atoms()._NET_WM_NAME, kLongPropertyLength);
    PropertyReply wmName = requestProperty(c, state.client, XCB_ATOM_WM_NAME, kLongPropertyLength);
    if (auto utf8 = bytesOf(netName)) {
        state.title = TextEncoding::validUtf8(*utf8);
        wmName = {};
    } else if (auto latin1 = bytesOf(wmName)) {
        // STRING is Latin-1 (ICCCM 2.7.1); a UTF8_STRING WM_NAME is UTF-8 already.
        state.title = wmName->type == m_connection->atoms().UTF8_STRING
                          ? TextEncoding::validUtf8(*latin1)
                          : TextEncoding::latin1ToUtf8(*latin1);
    } else {
        state.title.clear();
    }
}

void X11WindowSystem::readState(X11WindowState& state) {
    const X11Atoms& atoms = m_connection->atoms();
    PropertyReply reply = requestProperty(m_connection->raw(), state.client, atoms._NET_WM_STATE);
    const std::vector<xcb_window_t> values = idsOf(reply);
    auto has = [&](xcb_atom_t atom) {
        return std::find(values.begin(), values.end(), atom) != values.end();
    };
    state.hidden = has(atoms._NET_WM_STATE_HIDDEN);
    state.maximizedVertically = has(atoms._NET_WM_STATE_MAXIMIZED_VERT);
    state.maximizedHorizontally = has(atoms._NET_WM_STATE_MAXIMIZED_HORZ);
    state.fullscreen = has(atoms._NET_WM_STATE_FULLSCREEN);
}

void X11WindowSystem::readExtents(X11WindowState& state) {
    xcb_connection_t* c = m_connection->raw();
    PropertyReply frame =
        requestProperty(c, state.client, m_connection->atoms()._NET_FRAME_EXTENTS);
    PropertyReply shadow =
        requestProperty(c, state.client, m_connection->atoms()._GTK_FRAME_EXTENTS);
    state.frameExtents = extentsOf(frame);
    state.clientSideShadow = extentsOf(shadow);
}

void X11WindowSystem::readSizeHints(X11WindowState& state) {
    PropertyReply hints =
        requestProperty(m_connection->raw(), state.client, XCB_ATOM_WM_NORMAL_HINTS, 18);
    state.sizeHints = SizeHints::fromProperty(cardinalsOf(hints));
}

WindowPtr X11WindowSystem::activeWindow() const {
    // The window the user last worked in: the desktop, a panel or one of Paneforge's own windows
    // being active leaves it as it was, like the frontmost application.
    for (xcb_window_t id : m_activation) {
        auto it = m_windows.find(id);
        if (it != m_windows.end())
            return it->second.ref;
    }
    return nullptr;
}

void X11WindowSystem::readActiveWindow(bool report) {
    PropertyReply reply = requestProperty(m_connection->raw(), m_connection->root(),
                                          m_connection->atoms()._NET_ACTIVE_WINDOW);
    const std::vector<xcb_window_t> ids = idsOf(reply);
    const xcb_window_t active = ids.empty() ? xcb_window_t{XCB_WINDOW_NONE} : ids[0];
    Tracked* tracked = findClient(active);
    // The desktop, a panel or one of Paneforge's own windows being active leaves the frontmost
    // application as it was: placements keep acting on the window the user last worked in.
    if (tracked == nullptr)
        return;
    m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), active),
                       m_activation.end());
    m_activation.insert(m_activation.begin(), active);
    updateMainWindows(report);
    AppPtr app = appFor(*tracked->state);
    if (m_frontmostApp && m_frontmostApp->sameApp(*app))
        return;
    AppPtr old = std::exchange(m_frontmostApp, app);
    if (report && m_frontmostChanged)
        m_frontmostChanged(FrontmostAppChangedEvent{true, old, app});
}

// ---- applications ----

std::string X11WindowSystem::appKeyOf(const X11WindowState& state) const {
    if (state.pid)
        return "pid:" + std::to_string(*state.pid);
    if (!state.className.empty())
        return "class:" + state.className;
    return "window:" + std::to_string(state.client);
}

std::shared_ptr<X11AppRef> X11WindowSystem::appFor(const X11WindowState& state) {
    const std::string key = appKeyOf(state);
    auto& app = m_apps[key];
    if (!app) {
        std::optional<std::string> bundle;
        if (!state.className.empty())
            bundle = state.className;
        app = std::make_shared<X11AppRef>(key, bundle, m_self);
    }
    return app;
}

WindowPtr X11WindowSystem::mainWindowOf(const std::string& appKey) const {
    auto it = m_mainWindows.find(appKey);
    return it == m_mainWindows.end() ? nullptr : it->second;
}

void X11WindowSystem::updateMainWindows(bool report) {
    // An application's main window: its most recently active window; before any of them was
    // active, its newest.
    std::map<std::string, WindowPtr> mains;
    for (xcb_window_t id : m_order) {
        const Tracked& tracked = m_windows.at(id);
        appFor(*tracked.state);
        mains[appKeyOf(*tracked.state)] = tracked.ref;
    }
    for (auto it = m_activation.rbegin(); it != m_activation.rend(); ++it) {
        if (Tracked* tracked = findClient(*it))
            mains[appKeyOf(*tracked->state)] = tracked->ref;
    }
    std::map<std::string, WindowPtr> previous = std::exchange(m_mainWindows, mains);
    std::set<std::string> keys;
    for (const auto& [key, window] : previous)
        keys.insert(key);
    for (const auto& [key, window] : m_mainWindows)
        keys.insert(key);
    for (const std::string& key : keys) {
        const auto before = previous.find(key);
        const auto after = m_mainWindows.find(key);
        // The old main window may be gone already; its ref still names it for the event.
        const WindowPtr oldWindow = before == previous.end() ? nullptr : before->second;
        const WindowPtr newWindow = after == m_mainWindows.end() ? nullptr : after->second;
        if (oldWindow == newWindow)
            continue;
        auto app = m_apps.find(key);
        if (app == m_apps.end())
            continue;
        const AppPtr appRef = app->second;
        // An application without windows is forgotten unless it is still the frontmost one.
        if (!newWindow && m_frontmostApp != appRef)
            m_apps.erase(app);
        if (report && m_mainChanged)
            m_mainChanged(MainWindowChangedEvent{true, appRef, oldWindow, newWindow});
    }
}

// ---- events ----

X11WindowSystem::Tracked* X11WindowSystem::findClient(xcb_window_t client) {
    auto it = m_windows.find(client);
    return it == m_windows.end() ? nullptr : &it->second;
}

X11WindowSystem::Tracked* X11WindowSystem::findTopLevel(xcb_window_t topLevel) {
    for (auto& [id, tracked] : m_windows) {
        if (tracked.state->topLevel == topLevel)
            return &tracked;
    }
    return nullptr;
}

WindowPtr X11WindowSystem::windowById(xcb_window_t client) const {
    auto it = m_windows.find(client);
    return it == m_windows.end() ? nullptr : it->second.ref;
}

std::vector<WindowPtr> X11WindowSystem::allWindows() const {
    // The windows the user can see now: those of other workspaces (virtual desktops) are left
    // where they are, as they would be on a desktop that shows one workspace at a time.
    constexpr long kAllDesktops = 0xFFFFFFFF;
    std::vector<WindowPtr> windows;
    windows.reserve(m_order.size());
    for (xcb_window_t id : m_order) {
        const Tracked& tracked = m_windows.at(id);
        const std::optional<long>& desktop = tracked.state->desktop;
        if (desktop && m_currentDesktop && *desktop != kAllDesktops &&
            *desktop != *m_currentDesktop)
            continue;
        windows.push_back(tracked.ref);
    }
    return windows;
}

void X11WindowSystem::readCurrentDesktop() {
    PropertyReply reply = requestProperty(m_connection->raw(), m_connection->root(),
                                          m_connection->atoms()._NET_CURRENT_DESKTOP);
    const std::vector<xcb_window_t> values = idsOf(reply);
    m_currentDesktop = values.empty() ? std::nullopt : std::optional<long>(values[0]);
}

void X11WindowSystem::readDesktop(X11WindowState& state) {
    PropertyReply reply =
        requestProperty(m_connection->raw(), state.client, m_connection->atoms()._NET_WM_DESKTOP);
    const std::vector<xcb_window_t> values = idsOf(reply);
    state.desktop = values.empty() ? std::nullopt : std::optional<long>(values[0]);
}

void X11WindowSystem::onProperty(const xcb_generic_event_t& generic) {
    const auto& event = reinterpret_cast<const xcb_property_notify_event_t&>(generic);
    const X11Atoms& atoms = m_connection->atoms();
    if (event.window == m_connection->root()) {
        if (event.atom == atoms._NET_CLIENT_LIST) {
            if (readClientList(true))
                readStruts();
        } else if (event.atom == atoms._NET_ACTIVE_WINDOW) {
            readActiveWindow(true);
        } else if (event.atom == atoms._NET_SUPPORTING_WM_CHECK) {
            readWindowManager();
            probeWindowManager();
            readCurrentDesktop();
            readClientList(true);
            readActiveWindow(true);
            readStruts();
            if (m_windowManagerChanged)
                m_windowManagerChanged();
        } else if (event.atom == atoms._NET_SUPPORTED) {
            readWindowManager();
        } else if (event.atom == atoms._NET_CURRENT_DESKTOP) {
            readCurrentDesktop();
        }
        return;
    }
    if (event.atom == atoms._NET_WM_STRUT_PARTIAL || event.atom == atoms._NET_WM_STRUT) {
        readStruts();
        return;
    }
    Tracked* tracked = findClient(event.window);
    if (tracked == nullptr)
        return;
    X11WindowState& state = *tracked->state;
    if (event.atom == atoms._NET_WM_NAME || event.atom == XCB_ATOM_WM_NAME) {
        state.titleStale = true;
    } else if (event.atom == atoms._NET_WM_STATE) {
        readState(state);
        auto pending = m_pending.find(state.client);
        if (pending != m_pending.end() && !pending->second.sent &&
            !pending->second.waitingForRelease && !state.needsRestore()) {
            // The window manager has let go of the maximized state; its decorations may
            // have changed with it (EWMH: extents are re-sent on such changes).
            readExtents(state);
            sendMoveResize(pending->second);
        } else if (pending != m_pending.end() && pending->second.sent && state.needsRestore() &&
                   pending->second.resends < kMaximumResends) {
            // The window manager maximized or tiled the window after the request went out
            // (muffin's own edge tiling at the end of a drag): in that state it keeps the window
            // where it is. The window is restored, then the request goes out again.
            ++pending->second.resends;
            pending->second.sent = false;
            trace("the window manager maximized the window after the request: restoring it");
            sendRestore(state);
            const xcb_window_t client = state.client;
            pending->second.timer = m_connection->runAfter(m_timing.restoreWait, [this, client] {
                auto it = m_pending.find(client);
                if (it == m_pending.end() || it->second.sent)
                    return;
                readExtents(*it->second.state);
                sendMoveResize(it->second);
            });
            m_connection->flush();
        }
    } else if (event.atom == atoms._NET_WM_DESKTOP) {
        readDesktop(state);
    } else if (event.atom == XCB_ATOM_WM_NORMAL_HINTS) {
        readSizeHints(state);
    } else if (event.atom == atoms._NET_FRAME_EXTENTS || event.atom == atoms._GTK_FRAME_EXTENTS) {
        readExtents(state);
        // New decorations can move the client's parent inside the frame (no event tells us).
        if (event.atom == atoms._NET_FRAME_EXTENTS) {
            resolveTopLevel(state);
            if (!state.valid) {
                forget(state.client, true);
                return;
            }
        }
        auto pending = m_pending.find(state.client);
        // Window managers update the decorations after the state (openbox drops a maximized
        // window's borders): a request computed with the old ones is sent again.
        if (pending != m_pending.end() && pending->second.sent &&
            pending->second.resends < kMaximumResends &&
            (pending->second.decorationsUsed != state.decorations() ||
             pending->second.shadowUsed != state.clientSideShadow)) {
            ++pending->second.resends;
            sendMoveResize(pending->second);
        }
        refreshFrame(state, true);
    }
}

void X11WindowSystem::onConfigure(const xcb_generic_event_t& generic) {
    const auto& event = reinterpret_cast<const xcb_configure_notify_event_t&>(generic);
    const bool synthetic = (generic.response_type & 0x80) != 0;
    if (event.event == m_connection->root()) {
        // A top-level window moved or changed size: a frame during a drag, or an unmanaged client.
        Tracked* tracked = findTopLevel(event.window);
        if (tracked == nullptr)
            return;
        X11WindowState& state = *tracked->state;
        state.topX = event.x;
        state.topY = event.y;
        if (state.topLevel == state.client) {
            state.offsetX = state.offsetY = event.border_width;
            state.width = event.width;
            state.height = event.height;
        }
        refreshFrame(state, true);
        return;
    }
    // Synthetic notices (ICCCM 4.1.5) are skipped: window managers disagree on whether their
    // position includes the border the client once asked for. The frame's own notice on the
    // root and the client's real notice below say the same without ambiguity.
    Tracked* tracked = findClient(event.window);
    if (tracked == nullptr || event.window != event.event || synthetic)
        return;
    X11WindowState& state = *tracked->state;
    state.width = event.width;
    state.height = event.height;
    if (state.topLevel != state.client) {
        // Relative to the parent, whose place in the frame is known: no round trip per notice.
        // The frame's own position comes with its notice on the root.
        state.offsetX = state.parentOffsetX + event.x + event.border_width;
        state.offsetY = state.parentOffsetY + event.y + event.border_width;
    }
    refreshFrame(state, true);
}

void X11WindowSystem::onFrameFocus(const xcb_generic_event_t& generic) {
    // Focus-in and focus-out events share their layout.
    const auto& event = reinterpret_cast<const xcb_focus_in_event_t&>(generic);
    const bool focusIn = (generic.response_type & 0x7f) == XCB_FOCUS_IN;
    Tracked* tracked = findTopLevel(event.event);
    if (tracked == nullptr || tracked->state->topLevel == tracked->state->client)
        return;
    X11WindowState& state = *tracked->state;
    // A grab to the frame itself (not to one of its ancestors, as a shortcut's grab on the root
    // is) is the window manager's own move or resize; its end is the focus leaving the frame as
    // the grab goes.
    if (focusIn && event.mode == XCB_NOTIFY_MODE_GRAB &&
        event.detail == XCB_NOTIFY_DETAIL_INFERIOR) {
        state.heldByWindowManager = true;
        return;
    }
    if (focusIn || event.mode != XCB_NOTIFY_MODE_UNGRAB || !state.heldByWindowManager)
        return;
    state.heldByWindowManager = false;
    auto pending = m_pending.find(state.client);
    if (pending != m_pending.end() && pending->second.waitingForRelease) {
        trace("the window manager let go of the window: its request goes out");
        startRequest(state.client);
    }
}

void X11WindowSystem::onDestroy(const xcb_generic_event_t& generic) {
    const auto& event = reinterpret_cast<const xcb_destroy_notify_event_t&>(generic);
    if (event.window == m_windowManagerWindow) {
        m_windowManagerWindow = XCB_WINDOW_NONE;
        m_windowManagerName.clear();
        trace("the window manager has gone");
        if (m_windowManagerChanged)
            m_windowManagerChanged();
        return;
    }
    m_ignored.erase(event.window);
    if (m_strutWatched.erase(event.window) != 0)
        readStruts();
    if (findClient(event.window) != nullptr) {
        forget(event.window, true);
        updateMainWindows(true);
    }
}

void X11WindowSystem::onReparent(const xcb_generic_event_t& generic) {
    const auto& event = reinterpret_cast<const xcb_reparent_notify_event_t&>(generic);
    Tracked* tracked = findClient(event.window);
    if (tracked == nullptr || event.event != event.window)
        return;
    // A window manager started or stopped: the client has a new frame, or none.
    resolveTopLevel(*tracked->state);
    if (!tracked->state->valid) {
        forget(event.window, true);
        return;
    }
    readExtents(*tracked->state);
    refreshFrame(*tracked->state, true);
}

void X11WindowSystem::onRootChildMapping(const xcb_generic_event_t& generic) {
    // Map and unmap events share their layout up to the window.
    const auto& event = reinterpret_cast<const xcb_map_notify_event_t&>(generic);
    if (event.event != m_connection->root())
        return;
    if (m_strutWatched.count(event.window) != 0) {
        // A known panel appears or goes.
        readStruts();
        return;
    }
    // Menus, tooltips and pop-ups (override-redirect) come and go all the time and reserve no
    // space; a window that was never a panel cannot stop being one by going away.
    const bool mapped = (generic.response_type & 0x7f) == XCB_MAP_NOTIFY;
    if (!mapped || event.override_redirect || findClient(event.window) != nullptr)
        return;
    // Some other window appeared: it may be a panel outside the client list. Those of one burst
    // are looked at together, once the loop is idle.
    m_unknownMapped.insert(event.window);
    if (m_unknownMappedCheck.active())
        return;
    m_unknownMappedCheck = m_connection->runAfter(std::chrono::milliseconds(0), [this] {
        m_unknownMappedCheck.reset();
        const std::set<xcb_window_t> windows = std::exchange(m_unknownMapped, {});
        xcb_connection_t* c = m_connection->raw();
        std::vector<PropertyReply> partials;
        std::vector<PropertyReply> fulls;
        for (xcb_window_t window : windows) {
            partials.push_back(
                requestProperty(c, window, m_connection->atoms()._NET_WM_STRUT_PARTIAL));
            fulls.push_back(requestProperty(c, window, m_connection->atoms()._NET_WM_STRUT));
        }
        bool panel = false;
        for (std::size_t i = 0; i < partials.size(); ++i)
            panel = panel || !cardinalsOf(partials[i]).empty() || !cardinalsOf(fulls[i]).empty();
        if (panel)
            readStruts();
    });
}

void X11WindowSystem::onError(const xcb_generic_event_t& generic) {
    const auto& error = reinterpret_cast<const xcb_generic_error_t&>(generic);
    // A request about a window that has just gone (BadWindow, BadMatch): the window's pending
    // request fails; the window itself is forgotten when the client list says so.
    if (m_pending.count(error.resource_id) != 0 &&
        (error.error_code == XCB_WINDOW || error.error_code == XCB_MATCH))
        completePending(error.resource_id, "the window no longer exists");
}

void X11WindowSystem::forget(xcb_window_t client, bool report) {
    auto it = m_windows.find(client);
    if (it == m_windows.end())
        return;
    Tracked tracked = std::move(it->second);
    m_windows.erase(it);
    tracked.state->valid = false;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), client), m_order.end());
    m_activation.erase(std::remove(m_activation.begin(), m_activation.end(), client),
                       m_activation.end());
    completePending(client, "the window no longer exists");
    if (report && m_destroyed)
        m_destroyed(WindowDestroyedEvent{true, tracked.ref});
}

void X11WindowSystem::refreshFrame(X11WindowState& state, bool report) {
    const Rect frame = m_geometry.windowSpaceFromRoot(state.outerBox());
    if (frame != state.frame) {
        const Rect old = std::exchange(state.frame, frame);
        if (report && m_frameChanged) {
            Tracked* tracked = findClient(state.client);
            if (tracked != nullptr) {
                const bool external = m_pending.count(state.client) == 0;
                m_frameChanged(WindowFrameChangedEvent{external, tracked->ref, old, frame});
            }
        }
    }
    checkPending(state.client);
}

void X11WindowSystem::refreshAllFrames() {
    for (auto& [id, tracked] : m_windows)
        tracked.state->frame = m_geometry.windowSpaceFromRoot(tracked.state->outerBox());
}

ScreenPtr X11WindowSystem::screenOfFrame(const Rect& windowSpaceFrame) const {
    // Compare in screen space: window space is shifted by the offset of the layout.
    Rect frame = windowSpaceFrame;
    frame.y -= m_geometry.windowSpaceOffset();
    ScreenPtr best;
    double bestArea = 0;
    for (const ScreenPtr& screen : m_screens) {
        const double area = screen->frame().intersectionArea(frame);
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// ---- moving windows ----

void X11WindowSystem::deferCompletion(std::function<void()> call) {
    // Completions never run inside the caller's setFrame; they come from the loop like events.
    auto shared = std::make_shared<X11Connection::Subscription>();
    *shared =
        m_connection->runAfter(std::chrono::milliseconds(0), [call = std::move(call), shared] {
            call();
            shared->reset();
        });
}

void X11WindowSystem::requestFrame(const std::shared_ptr<X11WindowState>& state, const Rect& frame,
                                   std::function<void(Expected<Rect>)> completion) {
    if (m_connection == nullptr || !state->valid || findClient(state->client) == nullptr) {
        if (m_connection == nullptr) {
            completion(Error{"the window system has not started"});
            return;
        }
        deferCompletion([completion = std::move(completion)] {
            completion(Error{"the window no longer exists"});
        });
        return;
    }
    // A newer request for the same window replaces an older one, which completes as it stands.
    if (m_pending.count(state->client) != 0)
        completePending(state->client, std::nullopt);
    Pending& pending = m_pending[state->client];
    pending.state = state;
    pending.requested = m_geometry.rootFromWindowSpace(frame);
    pending.target = pending.requested;
    pending.completion = std::move(completion);
    const xcb_window_t client = state->client;
    // mutter and muffin take no move from another program while they move the window
    // themselves, and a drop reaches Paneforge before they have handled the release.
    if (state->heldByWindowManager) {
        pending.waitingForRelease = true;
        pending.timer = m_connection->runAfter(m_timing.releaseWait, [this, client] {
            trace("the window manager still holds the window: its request goes out anyway");
            startRequest(client);
        });
        return;
    }
    startRequest(client);
}

void X11WindowSystem::startRequest(xcb_window_t client) {
    auto it = m_pending.find(client);
    if (it == m_pending.end())
        return;
    Pending& pending = it->second;
    pending.waitingForRelease = false;
    X11WindowState& state = *pending.state;
    pending.timer = m_connection->runAfter(
        m_timing.requestTimeout, [this, client] { completePending(client, std::nullopt); });
    if (state.needsRestore()) {
        sendRestore(state);
        // Proceed when the state property says so, or after a while regardless.
        pending.timer = m_connection->runAfter(m_timing.restoreWait, [this, client] {
            auto it = m_pending.find(client);
            if (it == m_pending.end())
                return;
            readExtents(*it->second.state);
            sendMoveResize(it->second);
        });
        m_connection->flush();
        return;
    }
    sendMoveResize(pending);
}

void X11WindowSystem::sendRestore(const X11WindowState& state) {
    const X11Atoms& atoms = m_connection->atoms();
    auto send = [&](xcb_atom_t first, xcb_atom_t second) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = state.client;
        message.type = atoms._NET_WM_STATE;
        message.data.data32[0] = 0; // _NET_WM_STATE_REMOVE
        message.data.data32[1] = first;
        message.data.data32[2] = second;
        message.data.data32[3] = 2; // source: a pager or similar tool
        xcb_send_event(m_connection->raw(), 0, m_connection->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    if (state.maximizedHorizontally || state.maximizedVertically)
        send(atoms._NET_WM_STATE_MAXIMIZED_HORZ, atoms._NET_WM_STATE_MAXIMIZED_VERT);
    if (state.fullscreen)
        send(atoms._NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE);
}

RootBox X11WindowSystem::visibleBoxAround(const RootBox& box) const {
    const RootMonitor* best = nullptr;
    long bestArea = 0;
    for (const RootMonitor& monitor : m_geometry.monitors()) {
        const RootBox& m = monitor.box;
        const long width = std::min(box.x + box.width, m.x + m.width) - std::max(box.x, m.x);
        const long height = std::min(box.y + box.height, m.y + m.height) - std::max(box.y, m.y);
        if (width > 0 && height > 0 && width * height > bestArea) {
            best = &monitor;
            bestArea = width * height;
        }
    }
    if (best == nullptr)
        return RootBox{0, 0, m_geometry.rootWidth(), m_geometry.rootHeight()};
    return m_geometry.visibleBox(best->box, m_struts);
}

void X11WindowSystem::sendMoveResize(Pending& pending) {
    const X11WindowState& state = *pending.state;
    // The client geometry that yields the requested outer frame, as far as the window's size
    // hints allow; where they do not, the window keeps the target's edges on the visible frame's
    // edges and stays inside it.
    const RootBox visible = visibleBoxAround(pending.requested);
    const WindowFit fit = fitWindow(pending.requested, visible, state.decorations(),
                                    state.clientSideShadow, state.sizeHints);
    pending.target = fit.outer;
    const long width = std::max(1L, fit.clientWidth);
    const long height = std::max(1L, fit.clientHeight);
    const long x = fit.x;
    const long y = fit.y;
    const std::array<long, 4> decorations = state.decorations();

    const xcb_window_t client = state.client;
    pending.sent = true;
    pending.decorationsUsed = decorations;
    pending.shadowUsed = state.clientSideShadow;
    pending.timer = m_connection->runAfter(
        m_windowManagerAnswers == Answers::no ? m_timing.requestTimeout : m_timing.answerWait,
        [this, client] { completePending(client, std::nullopt); });
    const X11Atoms& atoms = m_connection->atoms();
    if (hasWindowManager() && m_supported.count(atoms._NET_MOVERESIZE_WINDOW) != 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = client;
        message.type = atoms._NET_MOVERESIZE_WINDOW;
        // North-west gravity, x, y, width and height present, source indication 2 (a pager or
        // similar tool acting for the user).
        message.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (0xF << 8) | (2 << 12);
        message.data.data32[1] = static_cast<uint32_t>(x);
        message.data.data32[2] = static_cast<uint32_t>(y);
        message.data.data32[3] = static_cast<uint32_t>(width);
        message.data.data32[4] = static_cast<uint32_t>(height);
        xcb_send_event(m_connection->raw(), 0, m_connection->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // No window manager, or one without the message: a plain configure request, which a
        // window manager receives as a ConfigureRequest and an unmanaged window obeys.
        const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                   static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        if (m_trace.enabled())
            trace("no _NET_MOVERESIZE_WINDOW: a configure request for window " +
                  std::to_string(client));
        xcb_configure_window(m_connection->raw(), client,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }
    // The manager handles the request before the question behind it, so its answer comes after
    // every change the request made: a busy manager may take seconds, and a change seen before
    // it (a configure the manager sent for an earlier request) is no answer to this one.
    // A manager known to answer nothing (openbox, icewm, xfwm4) is not asked: its requests cost
    // one request and keep the fixed waits.
    pending.answered = m_windowManagerAnswers == Answers::no;
    if (!pending.answered)
        pending.question = askWindowManager();
    m_connection->flush();
    // Already there: nothing will change, so nothing will be reported.
    if (pending.answered && state.outerBox() == pending.target)
        pending.settleTimer = m_connection->runAfter(
            settleTime(), [this, client] { completePending(client, std::nullopt); });
}

std::chrono::milliseconds X11WindowSystem::settleTime() const {
    const WindowManagerQuirks* quirks = WindowManagerQuirksTable::find(m_windowManagerName);
    if (quirks == nullptr)
        return m_timing.settle;
    return std::max(m_timing.settle, std::chrono::milliseconds(quirks->settleMilliseconds));
}

void X11WindowSystem::checkPending(xcb_window_t client) {
    auto it = m_pending.find(client);
    if (it == m_pending.end() || !it->second.sent)
        return;
    if (it->second.state->outerBox() == it->second.target) {
        completePending(client, std::nullopt);
        return;
    }
    if (!it->second.answered)
        return;
    // The window manager adjusted the request (size increments, minimum size): complete once
    // the window has been quiet for a moment.
    it->second.settleTimer =
        m_connection->runAfter(settleTime(), [this, client] { settledElsewhere(client); });
}

void X11WindowSystem::settledElsewhere(xcb_window_t client) {
    auto it = m_pending.find(client);
    if (it == m_pending.end())
        return;
    Pending& pending = it->second;
    const WindowManagerQuirks* quirks = WindowManagerQuirksTable::find(m_windowManagerName);
    if (quirks == nullptr || !quirks->ignoresRequestsWhileTiled || pending.untiled ||
        pending.state->needsRestore()) {
        completePending(client, std::nullopt);
        return;
    }
    // The size hints are in the target already: a frame elsewhere is one the manager keeps
    // against the request, as KWin keeps a window in its tiles (a drop with Shift held tiles it
    // when KWin handles the release, before the drop's request reaches it). Maximizing ends the
    // tiling and restoring gives the window back; sent together, they show no frame of their own.
    pending.untiled = true;
    trace("the window manager kept the window in its own tiling: untiling it and asking again");
    sendUntile(*pending.state);
    readExtents(*pending.state);
    sendMoveResize(pending);
}

void X11WindowSystem::sendUntile(const X11WindowState& state) {
    const X11Atoms& atoms = m_connection->atoms();
    for (const std::uint32_t action : {1u /* _NET_WM_STATE_ADD */, 0u /* _NET_WM_STATE_REMOVE */}) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = state.client;
        message.type = atoms._NET_WM_STATE;
        message.data.data32[0] = action;
        message.data.data32[1] = atoms._NET_WM_STATE_MAXIMIZED_HORZ;
        message.data.data32[2] = atoms._NET_WM_STATE_MAXIMIZED_VERT;
        message.data.data32[3] = 2; // source: a pager or similar tool
        xcb_send_event(m_connection->raw(), 0, m_connection->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
}

std::uint32_t X11WindowSystem::askWindowManager() {
    // ICCCM 2.8: the manager owns WM_S0 and answers conversions of it; the answer (or the
    // server's, when nobody owns it) carries the request's time back, which numbers the
    // question. Never 0, which is CurrentTime.
    if (++m_lastQuestion == 0)
        m_lastQuestion = 1;
    const X11Atoms& atoms = m_connection->atoms();
    xcb_convert_selection(m_connection->raw(), m_questioner, atoms.WM_S0, atoms.TARGETS,
                          atoms._PANEFORGE_ANSWER, m_lastQuestion);
    return m_lastQuestion;
}

void X11WindowSystem::probeWindowManager() {
    m_windowManagerAnswers = Answers::unknown;
    askWindowManager();
    m_connection->flush();
    m_probeWait = m_connection->runAfter(m_timing.probeWait, [this] {
        if (m_windowManagerAnswers != Answers::unknown)
            return;
        // openbox, icewm and xfwm4 answer nothing: their requests complete after fixed waits,
        // those asked meanwhile too.
        m_windowManagerAnswers = Answers::no;
        trace("the window manager answers no questions: requests complete after fixed waits");
        std::vector<xcb_window_t> waiting;
        for (auto& [client, pending] : m_pending) {
            pending.answered = true;
            waiting.push_back(client);
        }
        for (xcb_window_t client : waiting)
            checkPending(client);
    });
}

void X11WindowSystem::onSelectionNotify(const xcb_generic_event_t& generic) {
    const auto& event = reinterpret_cast<const xcb_selection_notify_event_t&>(generic);
    if (event.requestor != m_questioner || event.selection != m_connection->atoms().WM_S0)
        return;
    if (event.property != XCB_ATOM_NONE)
        xcb_delete_property(m_connection->raw(), m_questioner, event.property);
    if (m_windowManagerAnswers != Answers::yes)
        trace("the window manager answers questions: requests complete on its answer");
    m_windowManagerAnswers = Answers::yes;
    m_probeWait.reset();
    std::vector<xcb_window_t> answered;
    for (auto& [client, pending] : m_pending) {
        if (pending.sent && pending.question == event.time && !pending.answered) {
            pending.answered = true;
            answered.push_back(client);
        }
    }
    // Every change the request made has been read by now: what the window shows is the answer.
    for (xcb_window_t client : answered)
        checkPending(client);
}

void X11WindowSystem::completePending(xcb_window_t client, std::optional<std::string> error) {
    auto it = m_pending.find(client);
    if (it == m_pending.end())
        return;
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    if (error)
        pending.completion(Error{*error});
    else
        pending.completion(pending.state->frame);
}

void X11WindowSystem::onWindowCreated(Handler<WindowCreatedEvent> handler) {
    m_created = std::move(handler);
}
void X11WindowSystem::onWindowDestroyed(Handler<WindowDestroyedEvent> handler) {
    m_destroyed = std::move(handler);
}
void X11WindowSystem::onWindowFrameChanged(Handler<WindowFrameChangedEvent> handler) {
    m_frameChanged = std::move(handler);
}
void X11WindowSystem::onMainWindowChanged(Handler<MainWindowChangedEvent> handler) {
    m_mainChanged = std::move(handler);
}
void X11WindowSystem::onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> handler) {
    m_frontmostChanged = std::move(handler);
}
void X11WindowSystem::onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> handler) {
    m_layoutChanged = std::move(handler);
}
