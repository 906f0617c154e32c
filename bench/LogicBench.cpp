// Logic micro-benchmarks: settings flag reads, target frames, screen lookup, tile-all planning.
#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/placement/TargetGeometry.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {
// Both lookups run over the keys a settled installation holds, so neither map is unusually small.
std::vector<std::string> settledKeys() {
    std::vector<std::string> keys;
    for (const SettingKey& key : SettingsKeys::kFixedKeys)
        keys.emplace_back(key.name);
    for (WindowTargetPosition target : TargetPositions::all())
        if (target != WindowTargetPosition::unknown)
            keys.emplace_back(TargetPositions::rawValue(target));
    return keys;
}
} // namespace

static void FlagDefaultOnStoredRead(benchmark::State& state) {
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore store(folder.path() / "settings.json", warnings);
    for (const std::string& key : settledKeys())
        store.setBool(key, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.flagDefaultOn(SettingsKeys::displayOverlayWindow));
}
BENCHMARK(FlagDefaultOnStoredRead);

static void PlainUnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, bool> map;
    for (const std::string& key : settledKeys())
        map.emplace(key, true);
    std::string key = "PFDisplayOverlayWindow";
    for (auto _ : state) {
        // Keeps the compiler from hashing the key once outside the loop.
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(map.find(key)->second);
    }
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

namespace {
// Prints the console table and then the ratio the settings store is judged by.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto flag = m_cpuTime.find("FlagDefaultOnStoredRead");
        auto plain = m_cpuTime.find("PlainUnorderedMapLookup");
        if (flag != m_cpuTime.end() && plain != m_cpuTime.end() && plain->second > 0)
            std::printf("ratio FlagDefaultOnStoredRead / PlainUnorderedMapLookup = %.2f "
                        "(goal: within 3)\n",
                        flag->second / plain->second);
    }

private:
    std::map<std::string, double> m_cpuTime;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
