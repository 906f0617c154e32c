// Logic micro-benchmarks: settings flag reads, target frames, screen lookup, tile-all planning.
#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "core/TargetGeometry.h"
#include "core/WindowManager.h"
#include "platform/SettingsStore.h"
#include "platform/TraceLog.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <unordered_map>

static void FlagDefaultOnStoredRead(benchmark::State& state) {
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore store(folder.path() / "settings.json", warnings);
    store.flagDefaultOn(SettingsKeys::displayOverlayWindow);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.flagDefaultOn(SettingsKeys::displayOverlayWindow));
}
BENCHMARK(FlagDefaultOnStoredRead);

static void PlainUnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, bool> map{{"PFDisplayOverlayWindow", true},
                                              {"PFAutoCenterWindow", true}};
    const std::string key = "PFDisplayOverlayWindow";
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(key)->second);
}
BENCHMARK(PlainUnorderedMapLookup);

static void TargetFrame(benchmark::State& state) {
    const Rect visible{0, 70, 1920, 987};
    for (auto _ : state)
        for (WindowTargetPosition target : TargetPositions::all())
            benchmark::DoNotOptimize(TargetGeometry::targetFrame(target, visible));
}
BENCHMARK(TargetFrame);

namespace {
struct Desk {
    FakeWindowSystem ws;
    TemporaryFolder folder;
    std::ostringstream sink;
    SettingsStore store{folder.path() / "settings.json", sink};
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor monitor;
    FakeOverlay::Log overlayLog;
    WindowManager manager{{ws, store, usage, trace, pointer, monitor,
                           [this] { return std::make_unique<FakeOverlay>(overlayLog); }, sink,
                           [] {}}};
    Desk() {
        ws.addScreen("A", {0, 0, 1920, 1080});
        ws.addScreen("B", {1920, 0, 2560, 1440});
        ws.addScreen("C", {-1920, 0, 1920, 1080});
        ws.addScreen("D", {0, 1080, 1920, 1080});
        manager.start();
    }
};
} // namespace

static void ScreenOfWindowFourScreens(benchmark::State& state) {
    Desk desk;
    auto window = desk.ws.addWindow("w", {2500, 300, 800, 600});
    for (auto _ : state)
        benchmark::DoNotOptimize(desk.manager.screenOfWindow(*window));
}
BENCHMARK(ScreenOfWindowFourScreens);

static void TileAllPlanning500Windows(benchmark::State& state) {
    Desk desk;
    for (int i = 0; i < 500; ++i)
        desk.ws.addWindow("w" + std::to_string(i), {double(i % 4) * 1000 - 1800, 100, 400, 300});
    for (auto _ : state) {
        desk.manager.tileAllWindows();
        state.PauseTiming();
        desk.ws.requests.clear();
        desk.ws.setFrameLog.clear();
        desk.usage.events.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(TileAllPlanning500Windows);

BENCHMARK_MAIN();
