// WaylandDisplay: Paneforge's own connection to the Wayland compositor, beside Qt's: the globals
// a layer surface needs (compositor, shared memory, layer shell) and every output with its name,
// place and scale. Events are read from Qt's event loop; nothing here ever blocks on the
// compositor after the connection's first two round trips.
#pragma once

#include "logic/support/Expected.h"

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_layer_shell_v1;
class TraceLog;

class WaylandDisplay {
public:
    struct Output {
        std::uint32_t globalName = 0;
        wl_output* output = nullptr;
        // wl_output's own name (its connector, version 4), empty where the compositor has none.
        std::string name;
        // Its place in the compositor's global logical coordinates, and its integer scale.
        int x = 0;
        int y = 0;
        int scale = 1;
    };

    // Connects to $WAYLAND_DISPLAY and learns its globals and outputs.
    static Expected<std::unique_ptr<WaylandDisplay>> connect(const TraceLog& trace);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    // The output of that name, else the one whose top-left corner is there; null for none.
    const Output* findOutput(const std::string& name, int x, int y) const;
    // Sends what was asked; false once the connection is lost (a protocol error, KWin gone).
    bool flush();
    bool broken() const { return m_broken; }
    // Called with an output that went away, before it is destroyed.
    void onOutputRemoved(std::function<void(wl_output*)> removed) {
        m_outputRemoved = std::move(removed);
    }

private:
    WaylandDisplay(wl_display* display, const TraceLog& trace);
    void readEvents();
    void lose(const std::string& why);

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* m_display;
    const TraceLog& m_trace;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    // Pointers to entries stay valid: each output is its own allocation, for its listener.
    std::vector<std::unique_ptr<Output>> m_outputs;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(wl_output*)> m_outputRemoved;
    bool m_broken = false;
};
