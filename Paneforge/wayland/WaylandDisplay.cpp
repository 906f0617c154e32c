// WaylandDisplay: see the header. Versions are bound no higher than this code speaks.
#include "wayland/WaylandDisplay.h"

#include "logic/support/TraceLog.h"

#include "wayland/wlr-layer-shell-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Opens a Wayland connection, binds the globals the overlay needs and keeps a list of outputs up
// to date. connect() makes two round trips to fill both; after that the socket notifier calls
// readEvents(), which dispatches to the static callbacks. The registry callbacks add and remove
// outputs, and the output callbacks write into the entry passed as their data. A failed read or
// flush ends in lose(), after which the object stays broken and its owner has to connect anew.
void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* output = static_cast<WaylandDisplay::Output*>(data);
    output->x = x;
    output->y = y;
}
// libwayland needs a function for each event it delivers, so the events not used here get empty
// ones.
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
// At least 1, since buffer sizes are multiplied by it; an output that sends no scale keeps the
// default of 1.
void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<WaylandDisplay::Output*>(data)->scale = std::max(1, factor);
}
void outputName(void* data, wl_output*, const char* name) {
    static_cast<WaylandDisplay::Output*>(data)->name = name ? name : "";
}
void outputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

// The release request exists only from version 3 of wl_output and tells the compositor that the
// output is no longer used; for older ones only the local proxy is dropped.
void destroyOutput(wl_output* output) {
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

} // namespace

Expected<std::unique_ptr<WaylandDisplay>> WaylandDisplay::connect(const TraceLog& trace) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Error{std::string("no connection to the Wayland compositor: ") +
                     std::strerror(errno)};
    // The object owns the connection from here, so a failed round trip below disconnects through
    // the destructor.
    std::unique_ptr<WaylandDisplay> connected(new WaylandDisplay(display, trace));
    // The globals, then the events of the outputs bound from them.
    for (int trip = 0; trip < 2; ++trip)
        if (wl_display_roundtrip(display) < 0)
            return Error{"the Wayland compositor closed the connection"};
    return connected;
}

WaylandDisplay::WaylandDisplay(wl_display* display, const TraceLog& trace)
    : m_display(display)
    , m_trace(trace) {
    static const wl_registry_listener listener = {global, globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    // The lambda needs no context object: it lives in the notifier, which this object owns and
    // destroys first.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

WaylandDisplay::~WaylandDisplay() {
    // The notifier watches the connection's descriptor, so it goes before the disconnect closes
    // it; the proxies too must go while the display still exists.
    m_notifier.reset();
    for (const std::unique_ptr<Output>& output : m_outputs)
        destroyOutput(output->output);
    if (m_layerShell)
        zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

// Runs in the first round trip and again whenever a global appears later, such as a newly plugged
// monitor. Of the compositor, shared memory and layer shell the first one offered is kept; each
// output gets an entry.
void WaylandDisplay::global(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandDisplay*>(data);
    const std::string_view kind(interface);
    if (kind == wl_compositor_interface.name && !self->m_compositor) {
        self->m_compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (kind == wl_shm_interface.name && !self->m_shm) {
        self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_layer_shell_v1_interface.name && !self->m_layerShell) {
        self->m_layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (kind == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->globalName = name;
        // The lower of both versions is bound: an offer of 6 gives 4, an offer of 3 gives 3, which
        // has no name event.
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
        // Set before the next dispatch, or the output's first events, with its place and scale,
        // would be lost.
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        self->m_outputs.push_back(std::move(output));
    }
}

void WaylandDisplay::globalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<WaylandDisplay*>(data);
    const auto gone =
        std::find_if(self->m_outputs.begin(), self->m_outputs.end(),
                     [name](const auto& output) { return output->globalName == name; });
    // The name may belong to a global that is not an output; such removals are ignored.
    if (gone == self->m_outputs.end())
        return;
    // The overlay destroys its surface here if it was on this output. Pointers from findOutput()
    // to this entry are invalid after the erase below.
    if (self->m_outputRemoved)
        self->m_outputRemoved((*gone)->output);
    destroyOutput((*gone)->output);
    self->m_outputs.erase(gone);
}

const WaylandDisplay::Output* WaylandDisplay::findOutput(const std::string& name, int x,
                                                         int y) const {
    // KWin 6 names screens by their connector, as wl_output does; KWin 5.27's scripts know them
    // only by their order, so there the place decides.
    for (const std::unique_ptr<Output>& output : m_outputs)
        if (!name.empty() && output->name == name)
            return output.get();
    // Also reached when a name was given but matched nothing. Names are tried on all outputs
    // first, so a name match later in the list wins over an earlier one by place; of two outputs
    // at the same place the first is taken.
    for (const std::unique_ptr<Output>& output : m_outputs)
        if (output->x == x && output->y == y)
            return output.get();
    return nullptr;
}

bool WaylandDisplay::flush() {
    if (m_broken)
        return false;
    // EAGAIN only means the socket is full: the rest stays queued for a later flush, and the
    // connection is intact.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        lose(std::string("sending failed: ") + std::strerror(errno));
    return !m_broken;
}

void WaylandDisplay::readEvents() {
    if (m_broken)
        return;
    // Preparing fails while events are still queued, so these are dispatched until none is left.
    // Once it succeeds, the read below must follow, as libwayland counts this thread as a reader.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0)
            return lose("reading its events failed");
    // The notifier saw data: reading does not block.
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
        return lose(wl_display_get_error(m_display) == EPROTO
                        ? "the compositor reported a protocol error"
                        : std::string("reading its events failed: ") +
                              std::strerror(wl_display_get_error(m_display)));
    // The callbacks may have queued requests, such as the overlay's configure reply and its first
    // drawing; they are sent now rather than at some later flush.
    flush();
}

void WaylandDisplay::lose(const std::string& why) {
    m_broken = true;
    // A closed socket stays readable and would wake the event loop again and again.
    m_notifier->setEnabled(false);
    m_trace.write("wayland: Paneforge's own connection to the compositor is lost: " + why);
}
