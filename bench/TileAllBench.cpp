// Tile-all on a real desktop (the rig: Xvfb, two monitors side by side, openbox) with 10, 100 and
// 500 client windows of one real X client (tests/rig/crowd.py). Two figures per size: the time
// tileAllWindows takes to issue every request, and the time until the last request completed
// (the adapter saw the window at its cell, or gave up on it). Windows are scattered between
// repetitions, outside the measured time, so every request really moves its window.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "FakeDragInput.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

namespace {

// Counts completed setFrame requests; forwards everything else unchanged.
class CountingWindow : public WindowRef {
public:
    CountingWindow(WindowPtr inner, int& completions)
        : m_inner(std::move(inner))
        , m_completions(completions) {}
    Rect frame() const override { return m_inner->frame(); }
    void setFrame(const Rect& frame, std::function<void(Expected<Rect>)> completion) override {
        int& completions = m_completions;
        m_inner->setFrame(
            frame, [&completions, completion = std::move(completion)](Expected<Rect> result) {
                ++completions;
                completion(std::move(result));
            });
    }
    std::string title() const override { return m_inner->title(); }
    bool isMinimized() const override { return m_inner->isMinimized(); }
    bool isValid() const override { return m_inner->isValid(); }
    ScreenPtr screen() const override { return m_inner->screen(); }
    bool sameWindow(const WindowRef& other) const override {
        const auto* counted = dynamic_cast<const CountingWindow*>(&other);
        return m_inner->sameWindow(counted ? *counted->m_inner : other);
    }

private:
    WindowPtr m_inner;
    int& m_completions;
};

class CountingWindowSystem : public WindowSystem {
public:
    explicit CountingWindowSystem(WindowSystem& inner)
        : m_inner(inner) {}
    int completions = 0;

    std::string layerName() const override { return m_inner.layerName(); }
    void start(std::function<void(Expected<Done>)> completion) override {
        m_inner.start(std::move(completion));
    }
    std::vector<ScreenPtr> screens() const override { return m_inner.screens(); }
    std::vector<WindowPtr> allWindows() const override {
        std::vector<WindowPtr> windows = m_inner.allWindows();
        for (WindowPtr& window : windows)
            window = std::make_shared<CountingWindow>(window, const_cast<int&>(completions));
        return windows;
    }
    AppPtr frontmostApp() const override { return m_inner.frontmostApp(); }
    void onWindowCreated(Handler<WindowCreatedEvent> h) override { m_inner.onWindowCreated(h); }
    void onWindowDestroyed(Handler<WindowDestroyedEvent> h) override {
        m_inner.onWindowDestroyed(h);
    }
    void onWindowFrameChanged(Handler<WindowFrameChangedEvent> h) override {
        m_inner.onWindowFrameChanged(h);
    }
    void onMainWindowChanged(Handler<MainWindowChangedEvent> h) override {
        m_inner.onMainWindowChanged(h);
    }
    void onFrontmostAppChanged(Handler<FrontmostAppChangedEvent> h) override {
        m_inner.onFrontmostAppChanged(h);
    }
    void onScreenLayoutChanged(Handler<ScreenLayoutChangedEvent> h) override {
        m_inner.onScreenLayoutChanged(h);
    }

private:
    WindowSystem& m_inner;
};

struct Desktop {
    Desktop()
        : rig(RigOptions::withLayout("side"))
        , live(rig)
        , counting(*live.system)
        , settings(folder.path() / "settings.json", warnings)
        , manager(WindowManager::Dependencies{counting, settings, usage, trace, pointer, mouseUp,
                                              [] { return std::unique_ptr<OverlayView>(); }, output,
                                              [] {}}) {
        manager.start();
        live.pumpUntil([&] { return manager.isReady(); });
    }

    // Exactly `count` crowd windows managed and tracked.
    bool crowdOf(int count) {
        if (crowd > 0)
            rig.terminate(crowd);
        live.pumpUntil([&] { return live.system->allWindows().empty(); }, std::chrono::seconds(30));
        crowd = rig.spawn({"/usr/bin/python3", PANEFORGE_CROWD_SCRIPT, std::to_string(count)});
        return live.pumpUntil(
            [&] { return live.system->allWindows().size() == static_cast<std::size_t>(count); },
            std::chrono::seconds(60));
    }

    // Moves every crowd window somewhere else through the rig's own connection (as the client
    // itself would), then waits until the window manager has processed it all.
    void scatter() {
        std::uniform_int_distribution<int> x(0, 3600);
        std::uniform_int_distribution<int> y(0, 900);
        for (xcb_window_t client : rig.clientList()) {
            const uint32_t values[] = {static_cast<uint32_t>(x(random)),
                                       static_cast<uint32_t>(y(random)), 200, 140};
            xcb_configure_window(rig.connection(), client,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
        rig.sync();
        rig.sync();
        // The adapter reads the new frames from the notifications.
        live.pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    RigDesktop rig;
    LiveWindowSystem live;
    CountingWindowSystem counting;
    TemporaryFolder folder;
    std::ostringstream warnings;
    std::ostringstream output;
    SettingsStore settings;
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    WindowManager manager;
    pid_t crowd = 0;
    std::mt19937 random{11};
};

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

void TileAll(benchmark::State& state) {
    Desktop& d = desktop();
    const int count = static_cast<int>(state.range(0));
    if (!d.crowdOf(count)) {
        state.SkipWithError("the crowd's windows never all appeared");
        return;
    }
    double issueSeconds = 0;
    double lastSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.scatter();
        d.counting.completions = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        d.manager.tileAllWindows();
        const auto issued = std::chrono::steady_clock::now();
        const bool all = d.live.pumpUntil([&] { return d.counting.completions >= count; },
                                          std::chrono::seconds(60));
        const auto last = std::chrono::steady_clock::now();
        issueSeconds += std::chrono::duration<double>(issued - start).count();
        lastSeconds += std::chrono::duration<double>(last - start).count();
        state.SetIterationTime(std::chrono::duration<double>(last - start).count());
        if (!all)
            state.SkipWithError("not every request completed");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["issue_ms"] = 1000.0 * issueSeconds / n;
    state.counters["last_completion_ms"] = 1000.0 * lastSeconds / n;
    state.counters["windows"] = count;
}

} // namespace

BENCHMARK(TileAll)->Arg(10)->Arg(100)->Arg(500)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
