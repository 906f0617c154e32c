// LayerShellZoneOverlay: a drag's zones on a layer-shell surface of the overlay layer, which the
// compositor stacks above every window and which never takes keyboard focus; its input region is
// empty, so the drag's pointer goes on to the window being moved. One surface, on the output of
// the zones shown, covering it whole; made at show and destroyed at hide.
#pragma once

#include "logic/ports/ZoneOverlaySurface.h"
#include "ui/overlay/ZonePainter.h"
#include "wayland/ShmBuffer.h"
#include "wayland/WaylandDisplay.h"

#include <QPainterPath>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;
class TraceLog;

class LayerShellZoneOverlay final : public ZoneOverlaySurface {
public:
    // Connects at once, and again at a show after the connection was lost; without a connection
    // or a layer shell every show says why.
    explicit LayerShellZoneOverlay(const TraceLog& trace);
    ~LayerShellZoneOverlay() override;
    LayerShellZoneOverlay(const LayerShellZoneOverlay&) = delete;
    LayerShellZoneOverlay& operator=(const LayerShellZoneOverlay&) = delete;

    Expected<Done> show(const Scene& scene) override;
    void hide() override;

private:
    static constexpr std::chrono::seconds kReconnectInterval{3};

    void connect();
    void makeSurface(const WaylandDisplay::Output& output);
    void destroySurface();
    void draw();
    ShmBuffer* freeBuffer(int width, int height);

    static void configure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* surface);

    const TraceLog& m_trace;
    std::unique_ptr<WaylandDisplay> m_display;
    // Why nothing can be shown, when the connection or the layer shell is missing.
    std::string m_unavailable;
    std::chrono::steady_clock::time_point m_lastConnect;

    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_output* m_output = nullptr;
    int m_scale = 1;
    // The surface's size in logical pixels, once the compositor configured it.
    int m_width = 0;
    int m_height = 0;

    Scene m_scene;
    std::vector<ZonePainter::Zone> m_zones;
    std::vector<QPainterPath> m_numbers;
    // The zones the numbers were made for: a drag from zone to zone keeps them.
    std::vector<ZonePainter::Zone> m_numbersOf;
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
};
