// Bridge micro-benchmarks: the window system's cost per agent event, with the JSON already
// parsed (what the bridge's listener hands it). Windows come and go by the thousand when a
// session restores, and every activation, frame change and title change names one window by id.
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "logic/support/TraceLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Windows of this many applications, so that an application's main window is not always the
// first one looked at.
constexpr int kApplications = 25;

QJsonObject box(int x, int y, int width, int height) {
    return QJsonObject{{QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height}};
}

QString windowId(int index) {
    return QStringLiteral("w%1").arg(index);
}

QJsonObject windowReport(int index, const QString& title) {
    return QJsonObject{{QStringLiteral("id"), windowId(index)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("app"), QStringLiteral("app%1").arg(index % kApplications)},
                       {QStringLiteral("pid"), 1000 + index % kApplications},
                       {QStringLiteral("frame"), box(10 * (index % 50), 20, 800, 600)},
                       {QStringLiteral("minimized"), false}};
}

QJsonObject windowAdded(int index) {
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("windowAdded")},
                       {QStringLiteral("window"), windowReport(index, QStringLiteral("title"))}};
}

QJsonObject windowRemoved(int index) {
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("windowRemoved")},
                       {QStringLiteral("id"), windowId(index)}};
}

QJsonObject emptySnapshot() {
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("Virtual-0")},
                             {QStringLiteral("frame"), box(0, 0, 1920, 1080)},
                             {QStringLiteral("workArea"), box(0, 0, 1920, 1080)}};
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("snapshot")},
                       {QStringLiteral("screens"), QJsonArray{screen}},
                       {QStringLiteral("windows"), QJsonArray{}},
                       {QStringLiteral("active"), QJsonValue::Null}};
}

// A started window system with handlers that read what they are given, as the window manager's
// do.
class StartedSystem {
public:
    StartedSystem() {
        m_system.onWindowCreated([this](const WindowCreatedEvent& e) { touch(e.window); });
        m_system.onWindowDestroyed([this](const WindowDestroyedEvent& e) { touch(e.window); });
        m_system.onWindowFrameChanged(
            [this](const WindowFrameChangedEvent& e) { touch(e.window); });
        m_system.onMainWindowChanged(
            [this](const MainWindowChangedEvent& e) { touch(e.newMainWindow); });
        m_system.onFrontmostAppChanged([this](const FrontmostAppChangedEvent& e) {
            if (e.newApp)
                m_seen += e.newApp->bundleIdentifier().value_or("").size();
        });
        m_system.start([](Expected<Done>) {});
        m_system.handleEvent(emptySnapshot());
    }

    void report(const QJsonObject& event) { m_system.handleEvent(event); }
    std::size_t seen() const { return m_seen; }

private:
    void touch(const WindowPtr& window) {
        if (window)
            m_seen += window->title().size();
    }

    std::ostringstream m_traceText;
    TraceLog m_trace{m_traceText};
    BridgeService m_bridge{QDBusConnection(QStringLiteral("paneforge-bench-no-bus")),
                           QStringLiteral("org.kde.KWin"), m_trace};
    AgentWindowSystem m_system{m_bridge, "KWin script", "kwin", m_trace};
    std::size_t m_seen = 0;
};

// Windows added one by one, then removed one by one, oldest first.
void AddThenRemoveWindows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<QJsonObject> added, removed;
    for (int i = 0; i < count; ++i) {
        added.push_back(windowAdded(i));
        removed.push_back(windowRemoved(i));
    }
    StartedSystem system;
    for (auto _ : state) {
        for (const QJsonObject& event : added)
            system.report(event);
        for (const QJsonObject& event : removed)
            system.report(event);
    }
    benchmark::DoNotOptimize(system.seen());
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(AddThenRemoveWindows)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// With this many windows open, a stream of events that each name a window: activations, frame
// changes and title changes, over windows spread across the list.
void EventsNamingWindows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    StartedSystem system;
    for (int i = 0; i < count; ++i)
        system.report(windowAdded(i));
    std::vector<QJsonObject> stream;
    constexpr int kEvents = 3000;
    for (int n = 0; n < kEvents; ++n) {
        const int index = static_cast<int>((n * 7919L) % count);
        switch (n % 3) {
        case 0:
            stream.push_back(QJsonObject{{QStringLiteral("event"), QStringLiteral("activated")},
                                         {QStringLiteral("id"), windowId(index)}});
            break;
        case 1:
            stream.push_back(QJsonObject{{QStringLiteral("event"), QStringLiteral("frameChanged")},
                                         {QStringLiteral("id"), windowId(index)},
                                         {QStringLiteral("frame"), box(n % 400, 30, 700, 500)}});
            break;
        default:
            stream.push_back(QJsonObject{{QStringLiteral("event"), QStringLiteral("windowChanged")},
                                         {QStringLiteral("window"),
                                          windowReport(index, QStringLiteral("title %1").arg(n))}});
        }
    }
    for (auto _ : state)
        for (const QJsonObject& event : stream)
            system.report(event);
    benchmark::DoNotOptimize(system.seen());
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(EventsNamingWindows)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The window system's timers need an application, though these events start none.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
