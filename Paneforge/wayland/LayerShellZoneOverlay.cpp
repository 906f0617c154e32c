// LayerShellZoneOverlay: see the header. The whole output is painted at each change: changes
// come only when the pointer enters another zone, and a buffer the compositor still reads is
// never painted over.
#include "wayland/LayerShellZoneOverlay.h"

#include "logic/support/TraceLog.h"

#include "wayland/wlr-layer-shell-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kEveryEdge =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
// Buffers kept at most: one shown, one the compositor may still read, one being painted.
constexpr std::size_t kMaxBuffers = 3;

std::string text(const Rect& r) {
    return std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y)) + " " +
           std::to_string(std::lround(r.width)) + "x" + std::to_string(std::lround(r.height));
}

} // namespace

LayerShellZoneOverlay::LayerShellZoneOverlay(const TraceLog& trace)
    : m_trace(trace) {
    connect();
}

void LayerShellZoneOverlay::connect() {
    destroySurface();
    m_buffers.clear();
    m_display.reset();
    m_lastConnect = std::chrono::steady_clock::now();
    Expected<std::unique_ptr<WaylandDisplay>> display = WaylandDisplay::connect(m_trace);
    if (!display) {
        m_unavailable = display.error().description;
        return;
    }
    m_display = std::move(display.value());
    m_unavailable.clear();
    if (!m_display->compositor() || !m_display->shm())
        m_unavailable = "the compositor offers no wl_compositor or wl_shm";
    else if (!m_display->layerShell())
        m_unavailable = "the compositor offers no layer shell";
    m_display->onOutputRemoved([this](wl_output* output) {
        if (output == m_output)
            destroySurface();
    });
}

LayerShellZoneOverlay::~LayerShellZoneOverlay() {
    destroySurface();
    m_buffers.clear();
}

Expected<Done> LayerShellZoneOverlay::show(const Scene& scene) {
    // A compositor that restarted (KWin's crash handler, a new session on the same socket) is
    // connected to again, no more often than every few seconds.
    const bool lost = !m_display || m_display->broken();
    if (lost && std::chrono::steady_clock::now() - m_lastConnect >= kReconnectInterval)
        connect();
    if (!m_display || m_display->broken())
        return Error{m_unavailable.empty() ? "the connection to the compositor is lost"
                                           : m_unavailable};
    if (!m_unavailable.empty())
        return Error{m_unavailable};
    const WaylandDisplay::Output* output =
        m_display->findOutput(scene.outputName, static_cast<int>(std::lround(scene.outputFrame.x)),
                              static_cast<int>(std::lround(scene.outputFrame.y)));
    if (!output)
        return Error{"no output " + scene.outputName + " at " + text(scene.outputFrame)};
    if (m_surface && (m_output != output->output || m_scale != output->scale))
        destroySurface();
    m_scene = scene;
    // Zones in the surface's own logical pixels, edges rounded as the X11 overlay rounds them.
    m_zones.clear();
    for (const ZonePreview::Zone& zone : scene.zones.zones) {
        const Rect& f = zone.frame;
        const int left = static_cast<int>(std::lround(f.x - scene.outputFrame.x));
        const int top = static_cast<int>(std::lround(f.y - scene.outputFrame.y));
        const int right = static_cast<int>(std::lround(f.maxX() - scene.outputFrame.x));
        const int bottom = static_cast<int>(std::lround(f.maxY() - scene.outputFrame.y));
        m_zones.push_back({QRect(left, top, std::max(1, right - left), std::max(1, bottom - top)),
                           zone.number, zone.lit});
    }
    const bool sameNumbers =
        std::equal(m_zones.begin(), m_zones.end(), m_numbersOf.begin(), m_numbersOf.end(),
                   [](const ZonePainter::Zone& a, const ZonePainter::Zone& b) {
                       return a.rect == b.rect && a.number == b.number;
                   });
    if (!sameNumbers) {
        m_numbersOf = m_zones;
        m_numbers.clear();
        for (const ZonePainter::Zone& zone : m_zones)
            m_numbers.push_back(ZonePainter::numberPath(zone));
    }
    if (!m_surface)
        makeSurface(*output);
    else if (m_width > 0)
        draw();
    if (!m_display->flush())
        return Error{"the connection to the compositor is lost"};
    return Done{};
}

void LayerShellZoneOverlay::hide() {
    if (!m_surface)
        return;
    destroySurface();
    // A buffer holds a whole output (33 MB at 4K): none is kept between drags. The compositor
    // needs none once the surface is gone.
    m_buffers.clear();
    if (m_display)
        m_display->flush();
    if (m_trace.enabled())
        m_trace.write("zone overlay: hidden");
}

void LayerShellZoneOverlay::makeSurface(const WaylandDisplay::Output& output) {
    static const zwlr_layer_surface_v1_listener listener = {configure, closed};
    m_output = output.output;
    m_scale = output.scale;
    m_surface = wl_compositor_create_surface(m_display->compositor());
    // An empty input region: the pointer of the drag passes through to what lies beneath.
    wl_region* nothing = wl_compositor_create_region(m_display->compositor());
    wl_surface_set_input_region(m_surface, nothing);
    wl_region_destroy(nothing);
    m_layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(m_display->layerShell(), m_surface, m_output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "paneforge-zones");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &listener, this);
    // The whole output, panels included (no exclusive zone pushes it), and no keyboard.
    zwlr_layer_surface_v1_set_anchor(m_layerSurface, kEveryEdge);
    zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, 0);
    // The first commit carries no buffer: the compositor answers with the surface's size.
    wl_surface_commit(m_surface);
}

void LayerShellZoneOverlay::destroySurface() {
    if (m_layerSurface)
        zwlr_layer_surface_v1_destroy(m_layerSurface);
    if (m_surface)
        wl_surface_destroy(m_surface);
    m_layerSurface = nullptr;
    m_surface = nullptr;
    m_output = nullptr;
    m_width = m_height = 0;
}

void LayerShellZoneOverlay::configure(void* data, zwlr_layer_surface_v1* surface,
                                      std::uint32_t serial, std::uint32_t width,
                                      std::uint32_t height) {
    auto* self = static_cast<LayerShellZoneOverlay*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    self->m_width = static_cast<int>(std::min<std::uint32_t>(width, 1u << 15));
    self->m_height = static_cast<int>(std::min<std::uint32_t>(height, 1u << 15));
    self->draw();
}

void LayerShellZoneOverlay::closed(void* data, zwlr_layer_surface_v1*) {
    auto* self = static_cast<LayerShellZoneOverlay*>(data);
    self->m_trace.write("zone overlay: the compositor closed the surface");
    self->destroySurface();
}

ShmBuffer* LayerShellZoneOverlay::freeBuffer(int width, int height) {
    // Buffers of another size (another output, another scale) are of no more use.
    std::erase_if(m_buffers, [&](const std::unique_ptr<ShmBuffer>& buffer) {
        return !buffer->busy() && buffer->image().size() != QSize(width, height);
    });
    for (const std::unique_ptr<ShmBuffer>& buffer : m_buffers)
        if (!buffer->busy() && buffer->image().size() == QSize(width, height))
            return buffer.get();
    if (m_buffers.size() >= kMaxBuffers)
        return nullptr;
    Expected<std::unique_ptr<ShmBuffer>> made = ShmBuffer::create(m_display->shm(), width, height);
    if (!made) {
        m_trace.write("zone overlay: " + made.error().description);
        return nullptr;
    }
    m_buffers.push_back(std::move(made.value()));
    return m_buffers.back().get();
}

void LayerShellZoneOverlay::draw() {
    if (!m_surface || m_width <= 0 || m_height <= 0)
        return;
    ShmBuffer* buffer = freeBuffer(m_width * m_scale, m_height * m_scale);
    if (!buffer) {
        // Every buffer is still the compositor's: this change is skipped, the next one drawn.
        m_trace.write("zone overlay: no free buffer, this change is not drawn");
        return;
    }
    QImage& image = buffer->image();
    image.setDevicePixelRatio(m_scale);
    {
        QPainter painter(&image);
        ZonePainter::paint(painter, m_zones, m_numbers, QRegion(0, 0, m_width, m_height), false);
    }
    wl_surface_set_buffer_scale(m_surface, m_scale);
    wl_surface_attach(m_surface, buffer->buffer(), 0, 0);
    wl_surface_damage(m_surface, 0, 0, m_width, m_height);
    wl_surface_commit(m_surface);
    buffer->attached();
    if (m_trace.enabled()) {
        std::string lit;
        for (const ZonePreview::Zone& zone : m_scene.zones.zones)
            if (zone.lit)
                lit += (lit.empty() ? "" : ",") + std::to_string(zone.number);
        m_trace.write("zone overlay: " + std::to_string(m_zones.size()) + " zones on output " +
                      m_scene.outputName + " at " + text(m_scene.outputFrame) + " (" +
                      std::to_string(m_width) + "x" + std::to_string(m_height) + " at scale " +
                      std::to_string(m_scale) + "), lit " + (lit.empty() ? "none" : lit) +
                      ", drop " + text(m_scene.zones.drop));
    }
}
