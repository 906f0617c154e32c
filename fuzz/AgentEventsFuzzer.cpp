// Fuzzes what an agent sends over the bridge: each line of the input is one message, read as the
// bridge reads a call's argument (size, JSON, protocol) and handed to the window system as an
// event. Whatever the lines, the window system keeps at most the protocol's screens and windows,
// each window once, with frames within the protocol's range, and undefined behaviour (a double
// cast out of range, a sum past 64 bits) never happens (the build runs UndefinedBehaviorSanitizer).
#include "bridge/AgentWindowRef.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeMessageReader.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"
#include "logic/support/TraceLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string_view>

namespace {

bool inRange(const RootBox& box) {
    using BridgeProtocol::kMaxCoordinate;
    return box.x >= -kMaxCoordinate && box.x <= kMaxCoordinate && box.y >= -kMaxCoordinate &&
           box.y <= kMaxCoordinate && box.width >= 0 && box.width <= kMaxCoordinate &&
           box.height >= 0 && box.height <= kMaxCoordinate;
}

void requireBounded(const AgentWindowSystem& system) {
    const std::vector<WindowPtr> windows = system.allWindows();
    if (windows.size() > static_cast<std::size_t>(BridgeProtocol::kMaxWindows) ||
        system.screens().size() > static_cast<std::size_t>(BridgeProtocol::kMaxScreens))
        std::abort();
    std::set<std::string> ids;
    for (const WindowPtr& window : windows) {
        const AgentWindowState& state = static_cast<const AgentWindowRef&>(*window).state();
        if (!ids.insert(state.id).second || !inRange(state.frame) ||
            state.id.size() > static_cast<std::size_t>(BridgeProtocol::kMaxStringBytes))
            std::abort();
    }
    for (const RootMonitor& monitor : system.geometry().monitors())
        if (!inRange(monitor.box))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Timers (request time-outs) need an application; it lives for the whole run.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream traceText;
    const TraceLog trace(traceText);
    BridgeService bridge(QDBusConnection(QStringLiteral("fuzz-no-bus")),
                         QStringLiteral("org.kde.KWin"), trace);
    AgentWindowSystem system(bridge, "KWin script", "kwin", trace);
    // The handlers read what they are given, as the window manager does.
    system.onWindowCreated([](const WindowCreatedEvent& event) {
        (void)event.window->frame();
        (void)event.window->screen();
    });
    system.onWindowFrameChanged([](const WindowFrameChangedEvent& event) {
        (void)event.window->frame();
        (void)event.window->screen();
    });
    system.onScreenLayoutChanged([](const ScreenLayoutChangedEvent& event) {
        for (const ScreenPtr& screen : event.changed)
            (void)screen->visibleFrame();
    });
    system.onShortcut([&system](const std::string&) {
        // Places the first window, as a press does: the plan's early move may claim it.
        const std::vector<WindowPtr> windows = system.allWindows();
        if (!windows.empty())
            windows.front()->setFrame(Rect{0, 0, 100, 100}, [](Expected<Rect>) {});
    });
    system.start([](Expected<Done>) {});
    system.agentArrived(
        QJsonObject{{QStringLiteral("capabilities"), QJsonArray{QStringLiteral("plan")}}});

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        const Expected<QJsonObject> message = BridgeMessageReader::message(
            QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        if (message)
            system.handleEvent(message.value());
        requireBounded(system);
    }
    QCoreApplication::processEvents();
    return 0;
}
