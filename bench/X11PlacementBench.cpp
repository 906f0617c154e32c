// Placement latency on a real desktop (the rig: Xvfb + openbox + xlogo): Paneforge in process,
// from applyPlacement to the completion with the frame read back, beside the same move done by
// starting wmctrl, until the window manager's frame shows it. Each repetition is one placement;
// the aggregates are the median and the 90th percentile.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "FakeDragInput.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>

namespace {

constexpr int kPlacements = 200;

// Two targets that differ in position and size, so every placement moves the window.
const WindowTargetPosition kTargets[] = {WindowTargetPosition::left,
                                         WindowTargetPosition::bottomRight};
const RootRect kTargetFrames[] = {{0, 0, 960, 1080}, {960, 540, 960, 540}};

struct Desktop {
    Desktop()
        : rig(RigOptions::withLayout("single"))
        , logo(rig.spawnLogo("300x200+100+100"))
        , live(rig)
        , settings(folder.path() / "settings.json", warnings)
        , manager(WindowManager::Dependencies{
              *live.system, settings, usage, trace, pointer, mouseUp,
              [] { return std::unique_ptr<OverlayView>(); }, output, [] {}}) {
        manager.start();
        live.pumpUntil([&] { return manager.isReady(); });
        live.window(logo);
    }
    RigDesktop rig;
    xcb_window_t logo;
    LiveWindowSystem live;
    TemporaryFolder folder;
    std::ostringstream warnings;
    std::ostringstream output;
    SettingsStore settings;
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    WindowManager manager;
};

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

double percentile90(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(0.9 * static_cast<double>(sorted.size() - 1))];
}

void PaneforgeInProcess(benchmark::State& state) {
    Desktop& d = desktop();
    static int next = 0;
    for (auto _ : state) {
        const WindowTargetPosition target = kTargets[next++ % 2];
        const auto start = std::chrono::steady_clock::now();
        d.manager.applyPlacement(target);
        d.live.pumpUntil([&] { return !d.manager.isManipulating(); });
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (d.rig.outerFrame(d.logo) != kTargetFrames[(next - 1) % 2])
            state.SkipWithError("the window did not reach the target");
    }
}

void WmctrlProcess(benchmark::State& state) {
    Desktop& d = desktop();
    static int next = 0;
    const std::vector<long> extents = d.rig.cardinals(d.logo, "_NET_FRAME_EXTENTS");
    std::ostringstream id;
    id << "0x" << std::hex << d.logo;
    for (auto _ : state) {
        const RootRect target = kTargetFrames[next++ % 2];
        // wmctrl -e takes the frame's position and the client's size.
        const std::string geometry = "0," + std::to_string(target.x) + "," +
                                     std::to_string(target.y) + "," +
                                     std::to_string(target.width - extents[0] - extents[1]) + "," +
                                     std::to_string(target.height - extents[2] - extents[3]);
        const auto start = std::chrono::steady_clock::now();
        d.rig.run({"wmctrl", "-i", "-r", id.str(), "-e", geometry});
        // Round trips until the frame shows the move: no sleep in the measured path.
        while (d.rig.outerFrame(d.logo) != target &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (d.rig.outerFrame(d.logo) != target)
            state.SkipWithError("wmctrl did not move the window");
        // Let Paneforge's adapter catch up with the external moves between runs.
        d.live.pump();
    }
}

} // namespace

BENCHMARK(PaneforgeInProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kPlacements)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p90", percentile90)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WmctrlProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kPlacements)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p90", percentile90)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
