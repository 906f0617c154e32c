// Drag snapping: the cost of one window-frame-changed event of a drag, flag reads included, with
// the settings store on disk and a fake desktop.
#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// Keeps no history, so a long run measures the handler and not a growing log.
class CountingOverlay : public OverlayView {
public:
    explicit CountingOverlay(long& shows)
        : m_shows(shows) {}
    void showAt(const Rect&) override { ++m_shows; }
    void close() override {}

private:
    long& m_shows;
};

struct DragDesk {
    FakeWindowSystem ws;
    TemporaryFolder folder;
    std::ostringstream sink;
    SettingsStore store{folder.path() / "settings.json", sink};
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor monitor;
    long shows = 0;
    WindowManager manager{{ws, store, usage, trace, pointer, monitor,
                           [this] { return std::make_unique<CountingOverlay>(shows); }, sink,
                           [] {}}};
    std::shared_ptr<FakeWindow> window;

    explicit DragDesk(int screenCount) {
        // Side by side, left to right; the pointer positions below are on the last one, so every
        // screen before it is tested and skipped.
        for (int i = 0; i < screenCount; ++i)
            ws.addScreen("screen" + std::to_string(i), {1920.0 * i, 0, 1920, 1080},
                         {1920.0 * i, 40, 1920, 1040});
        window = ws.addWindow("xlogo", {300, 300, 400, 300});
        manager.start();
        // Flags exist on disk, as after the first drag.
        store.flagDefaultOn(SettingsKeys::displayOverlayWindow);
        store.flagDefaultOn(SettingsKeys::autoCenterWindow);
    }
    double lastScreenX() const { return 1920.0 * (static_cast<double>(ws.screenList.size()) - 1); }

    void move(Point where) {
        pointer.location = where;
        const Rect old = window->frameRect;
        window->frameRect.x = old.x == 300 ? 301 : 300;
        ws.frameChanged({true, window, old, window->frameRect});
    }
};

// The common case: the pointer moves inside one zone, so the preview stays as it is.
void DragEventSameTarget(benchmark::State& state) {
    DragDesk desk(static_cast<int>(state.range(0)));
    const Point edge{desk.lastScreenX() + 2, 540};
    for (auto _ : state)
        desk.move(edge);
    benchmark::DoNotOptimize(desk.shows);
}
BENCHMARK(DragEventSameTarget)->Arg(1)->Arg(2)->Arg(4);

// Every zone tested on every screen and none matching.
void DragEventNoTarget(benchmark::State& state) {
    DragDesk desk(static_cast<int>(state.range(0)));
    const Point gap{desk.lastScreenX() + 500, 150};
    for (auto _ : state)
        desk.move(gap);
}
BENCHMARK(DragEventNoTarget)->Arg(1)->Arg(2)->Arg(4);

// The worst case: the target changes at every event between the left half and the centre, so
// each event reads both flags from the store and moves the preview.
void DragEventTargetChangesEachTime(benchmark::State& state) {
    DragDesk desk(static_cast<int>(state.range(0)));
    const Point edge{desk.lastScreenX() + 2, 540};
    const Point middle{desk.lastScreenX() + 960, 540};
    bool atEdge = false;
    for (auto _ : state) {
        desk.move(atEdge ? middle : edge);
        atEdge = !atEdge;
    }
    if (desk.shows < static_cast<long>(state.iterations()))
        state.SkipWithError("the preview did not follow the target");
}
BENCHMARK(DragEventTargetChangesEachTime)->Arg(1)->Arg(2)->Arg(4);

// The two flag reads alone, for comparison with the whole event.
void TwoFlagReads(benchmark::State& state) {
    DragDesk desk(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(desk.manager.displayOverlayWindow());
        benchmark::DoNotOptimize(desk.manager.autoCenterWindow());
    }
}
BENCHMARK(TwoFlagReads);

} // namespace
