// The zone editor on the test desktop (two monitors, openbox): how long from the open call until
// its first frame shows on the X server, next to a bare Qt window of the same size on the same
// monitor, and how much the process's resident memory grows while the editor is open.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"
#include "ScreenPixels.h"
#include "StandaloneUiContext.h"

#include "ui/zoneeditor/ZoneEditorWindow.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// RIGHT of the side layout; the probe point lies on the editor's first splitter (white).
constexpr int kRightX = 1920;
constexpr int kProbeX = kRightX + 640;
constexpr int kProbeY = 700;
const Rgb kWhite{255, 255, 255};

struct Desk {
    RigDesktop rig{RigOptions::withLayout("side")};
    std::unique_ptr<QApplication> application;
    std::unique_ptr<LiveWindowSystem> live;
    std::unique_ptr<StandaloneUiContext> parts;

    Desk() {
        static int argc = 1;
        static char name[] = "zone-editor-bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = std::make_unique<QApplication>(argc, argv);
        live = std::make_unique<LiveWindowSystem>(rig);
        parts = std::make_unique<StandaloneUiContext>(*live);
    }
    void pump() {
        QCoreApplication::processEvents();
        live->pump();
    }
    bool pumpUntil(const std::function<bool()>& condition) {
        return rig.waitUntil(condition, std::chrono::seconds(10), [&] { pump(); });
    }
    bool probeIsWhite() { return rootPixel(rig, kProbeX, kProbeY).near(kWhite, 8); }
};

Desk& desk() {
    static Desk instance;
    return instance;
}

// VmRSS, or RssAnon: the process's own memory, without the pages of the libraries' files it has
// read (mapped once for every program that uses them).
double residentKiB(const std::string& field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size()));
    return 0;
}

ZoneLayout threeColumns() {
    return ZoneLayout::grid("Three columns", {{1.0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {{0, 1, 2}}})
        .value();
}

// What any program pays to put one override-redirect window on that monitor and paint it: a
// white widget, the same size, shown the same way.
class WhiteWindow : public QWidget {
public:
    WhiteWindow()
        : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

template <typename Open> void timeToFirstFrame(benchmark::State& state, Open open) {
    Desk& d = desk();
    double before = 0, open_ = 0, first = 0, firstAnonymous = 0;
    for (auto _ : state) {
        if (!d.pumpUntil([&] { return !d.probeIsWhite(); })) {
            state.SkipWithError("the monitor never cleared");
            return;
        }
        before = residentKiB();
        if (first == 0) {
            first = before;
            firstAnonymous = residentKiB("RssAnon:");
        }
        const auto start = Clock::now();
        QPointer<QWidget> window = open(d);
        if (!window || !d.pumpUntil([&] { return d.probeIsWhite(); })) {
            state.SkipWithError("the window never showed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        open_ = residentKiB();
        window->close();
        d.pumpUntil([&] { return window.isNull(); });
    }
    state.counters["rss_before_KiB"] = before;
    state.counters["rss_open_KiB"] = open_;
    state.counters["rss_growth_KiB"] = open_ - before;
    // What stays once the last one is gone, against before the first (the same each time after).
    QCoreApplication::processEvents();
    state.counters["rss_after_close_KiB"] = residentKiB();
    state.counters["rss_kept_KiB"] = residentKiB() - first;
    state.counters["anonymous_kept_KiB"] = residentKiB("RssAnon:") - firstAnonymous;
}

void EditorOpenToFirstFrame(benchmark::State& state) {
    timeToFirstFrame(state, [](Desk& d) -> QWidget* {
        // The editor keeps a copy of the context.
        return ZoneEditorWindow::open(d.parts->context(), threeColumns(), {"RIGHT", {}, {}, {}},
                                      {});
    });
}

void BareWindowToFirstFrame(benchmark::State& state) {
    timeToFirstFrame(state, [](Desk&) -> QWidget* {
        auto* window = new WhiteWindow;
        QScreen* right = nullptr;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QStringLiteral("RIGHT"))
                right = screen;
        if (right == nullptr)
            return nullptr;
        window->setGeometry(right->geometry());
        window->show();
        return window;
    });
}

BENCHMARK(BareWindowToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(EditorOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
