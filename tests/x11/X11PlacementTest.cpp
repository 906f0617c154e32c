// Every region target on every monitor of every layout, on xlogo under openbox (and icewm), with a
// panel on one monitor: the frame window the window manager draws must be the target, edges
// rounded.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"

#include "logic/placement/TargetGeometry.h"
#include "logic/placement/WindowTargetPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>

namespace {

struct LayoutCase {
    std::string layout;
    // The panel: monitor name, edge, size.
    std::string panelMonitor;
    std::string panelEdge;
    int panelSize;
    // Monitor names in RandR order with the primary first, as the rig lays them out.
    std::vector<std::string> monitorNames;
    std::string windowManager = "openbox";
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << c.layout;
}

const LayoutCase kLayouts[] = {
    {"single", "MAIN", "left", 50, {"MAIN"}},
    {"side", "RIGHT", "bottom", 40, {"LEFT", "RIGHT"}},
    {"above", "TOP", "top", 30, {"BOTTOM", "TOP"}},
    {"mixed", "SIDE", "right", 30, {"MAIN", "SIDE"}},
    // A second window manager, with other decorations and its own reading of requests.
    {"single", "MAIN", "bottom", 40, {"MAIN"}, "icewm"},
    {"side", "LEFT", "top", 30, {"LEFT", "RIGHT"}, "icewm"},
};

// Window managers that take the monitors from the RandR outputs: the rig's monitors beyond the
// first are xrandr --setmonitor monitors without an output, so these see one screen.
const char* const kSeesOnlyOutputs[] = {"xfwm4", "xfwm4-nocompositor", "kwin"};

const char* oneScreenReason(const std::string& windowManager) {
    for (const char* name : kSeesOnlyOutputs)
        if (windowManager == name)
            return "this window manager takes the monitors from the RandR outputs, and the rig's "
                   "second monitor has none: it sees one screen";
    return nullptr;
}

// The table's layouts under the window manager a run names (see CMakeLists.txt), or the table.
std::vector<LayoutCase> layoutCases() {
    const char* windowManager = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    if (windowManager == nullptr || *windowManager == '\0')
        return std::vector<LayoutCase>(std::begin(kLayouts), std::end(kLayouts));
    std::vector<LayoutCase> cases;
    for (const LayoutCase& c : kLayouts) {
        if (c.windowManager != "openbox")
            continue;
        cases.push_back(c);
        cases.back().windowManager = windowManager;
    }
    return cases;
}

// The visible part of a monitor, in root coordinates, from the panel the case put there.
RootRect visibleRoot(const LayoutCase& c, const std::string& name, RootRect m) {
    if (name != c.panelMonitor)
        return m;
    const int s = c.panelSize;
    if (c.panelEdge == "left")
        return {m.x + s, m.y, m.width - s, m.height};
    if (c.panelEdge == "right")
        return {m.x, m.y, m.width - s, m.height};
    if (c.panelEdge == "top")
        return {m.x, m.y + s, m.width, m.height - s};
    return {m.x, m.y, m.width, m.height - s};
}

std::unique_ptr<RigDesktop> rig;

class X11Placement : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        const LayoutCase& c = GetParam();
        if (const char* reason = oneScreenReason(c.windowManager);
            reason != nullptr && c.monitorNames.size() > 1)
            GTEST_SKIP() << c.windowManager << ": " << reason;
        rig.reset();
        RigOptions options = RigOptions::withLayout(c.layout);
        options.windowManager = c.windowManager;
        options.panels = {c.panelMonitor + ":" + c.panelEdge + ":" + std::to_string(c.panelSize)};
        rig = std::make_unique<RigDesktop>(options);
    }
    static void TearDownTestSuite() { rig.reset(); }
};

TEST_P(X11Placement, EveryTargetLandsOnTheRoundedTargetOfEveryMonitor) {
    const LayoutCase& c = GetParam();
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    LiveWindowSystem live(*rig);
    WindowPtr window = live.window(logo);
    ASSERT_TRUE(window);

    const std::vector<RootRect> monitors = rig->monitors();
    ASSERT_EQ(monitors.size(), c.monitorNames.size());
    const std::vector<ScreenPtr> screens = live.system->screens();
    ASSERT_EQ(screens.size(), monitors.size());

    // Screen space from root, derived here without the adapter: y up from the primary's bottom.
    const RootRect primary = monitors[0];
    const int primaryBottom = primary.y + primary.height;
    int highestTop = primary.y;
    for (const RootRect& m : monitors)
        highestTop = std::min(highestTop, m.y);
    const int baseY = (primaryBottom - highestTop) - primary.height;
    if (c.layout == "above") {
        EXPECT_EQ(baseY, 1080);
    }

    for (std::size_t s = 0; s < monitors.size(); ++s) {
        const RootRect v = visibleRoot(c, c.monitorNames[s], monitors[s]);
        const Rect visible{double(v.x - primary.x), double(primaryBottom - (v.y + v.height)),
                           double(v.width), double(v.height)};
        EXPECT_EQ(screens[s]->visibleFrame(), visible) << "monitor " << c.monitorNames[s];
        for (WindowTargetPosition target : TargetPositions::all()) {
            if (!TargetPositions::isRegion(target))
                continue;
            SCOPED_TRACE(std::string(TargetPositions::rawValue(target)) + " on " +
                         c.monitorNames[s]);
            const Rect r = TargetGeometry::targetFrame(target, visible);
            const Rect request{r.x, r.y + baseY, r.width, r.height};
            const auto x1 = std::lround(r.x), x2 = std::lround(r.x + r.width);
            const auto y1 = std::lround(r.y), y2 = std::lround(r.y + r.height);
            const RootRect expected{int(x1 + primary.x), int(primaryBottom - y2), int(x2 - x1),
                                    int(y2 - y1)};

            const Expected<Rect> result = live.place(window, request);
            ASSERT_TRUE(result) << result.error().description;
            EXPECT_EQ(rig->outerFrame(logo), expected);
            const Rect readBack{double(x1), double(y1 + baseY), double(x2 - x1), double(y2 - y1)};
            EXPECT_EQ(result.value(), readBack);
            EXPECT_EQ(window->frame(), readBack);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11Placement, testing::ValuesIn(layoutCases()),
                         [](const auto& info) {
                             std::string name = info.param.layout + "_" + info.param.windowManager;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Managers that answer a conversion of their selection (WM_S0), which they do only after the
// requests sent before it: a request completes on that answer. The others get a fixed time.
const char* const kAnswersItsSelection[] = {"mutter", "muffin", "marco", "kwin"};

// Stops the window manager for as long as it lives, as a busy machine does for a moment.
class FrozenProcess {
public:
    explicit FrozenProcess(pid_t pid)
        : m_pid(pid) {
        kill(m_pid, SIGSTOP);
    }
    ~FrozenProcess() { kill(m_pid, SIGCONT); }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;

private:
    pid_t m_pid;
};

// A manager that handles the request only after every fixed wait has passed: the completion
// reports where the manager put the window, not where it stood before.
TEST(X11PlacementOnABusyManager, ARequestCompletesWithTheFrameTheManagerGaveIt) {
    const char* name = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    const std::string windowManager = name != nullptr && *name != '\0' ? name : "openbox";
    if (std::find(std::begin(kAnswersItsSelection), std::end(kAnswersItsSelection),
                  windowManager) == std::end(kAnswersItsSelection))
        GTEST_SKIP() << windowManager
                     << " answers no conversion of its selection: a request it handles late "
                        "completes after a fixed time, with the frame as it then stands";
    rig.reset();
    RigOptions options = RigOptions::withLayout("single");
    options.windowManager = windowManager;
    rig = std::make_unique<RigDesktop>(options);
    const xcb_window_t logo = rig->spawnLogo("300x200+100+100");
    LiveWindowSystem live(*rig);
    WindowPtr window = live.window(logo);
    ASSERT_TRUE(window);
    const std::optional<pid_t> manager = rig->recordedPid("wm");
    ASSERT_TRUE(manager);
    // Requests wait for answers once the manager has answered the question asked at start.
    ASSERT_TRUE(
        live.pumpUntil([&] { return live.system->windowManagerAnswers() == std::optional(true); }));

    // Window space is root space upside down on the one 1080-px monitor.
    struct Move {
        const char* what;
        Rect request;
    };
    const Move moves[] = {
        {"moved and resized", {100, 100, 600, 400}},
        {"moved only", {800, 100, 600, 400}},
        {"resized only", {800, 100, 500, 300}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        const Rect& r = move.request;
        const RootRect expected{int(r.x), int(1080 - r.y - r.height), int(r.width), int(r.height)};
        std::optional<Expected<Rect>> result;
        {
            FrozenProcess frozen(*manager);
            window->setFrame(r, [&](Expected<Rect> done) { result.emplace(std::move(done)); });
            live.pumpUntil([&] { return result.has_value(); }, std::chrono::milliseconds(1500));
        }
        ASSERT_TRUE(live.pumpUntil([&] { return result.has_value(); }));
        ASSERT_TRUE(*result) << result->error().description;
        EXPECT_EQ(result->value(), r);
        EXPECT_EQ(rig->outerFrame(logo), expected);
        EXPECT_EQ(window->frame(), r);
    }
}

} // namespace
