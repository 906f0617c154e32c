// A drag whose pointer costs a round trip to read: the window manager derives it from the dragged
// window's frame and reads it only where that could give another answer. Every case runs the
// same drag on two desktops, one whose pointer is always read and one where it is derived: at
// every step both must show the same preview, and both drop the window on the same frame.
#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/placement/DragPointer.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/LayoutLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

constexpr Rect kScreen{0, 0, 1920, 1080};
constexpr Rect kVisible{0, 40, 1920, 1040};
// Where the pointer holds the window's title bar.
constexpr Point kGrab{200, 10};
constexpr DragModifiers kShift{true, false};

struct Desk {
    explicit Desk(bool roundTrip, bool zoned) {
        screen = ws.addScreen("DP-1", kScreen, kVisible);
        if (zoned) {
            library.assignments().assign({screen->identity()}, 0, "Columns 3");
            manager.setZoneLayouts([this] { return &library; });
        }
        manager.start();
        window = ws.addWindow("editor", {500, 500, 400, 300});
        pointer.roundTrip = roundTrip;
        pointer.modifiers = kShift;
    }
    void move(const Rect& frame, Point at) {
        pointer.location = at;
        const Rect old = window->frameRect;
        window->frameRect = frame;
        ws.frameChanged({true, window, old, frame});
    }
    void release() {
        mouseUp.release();
        while (!ws.requests.empty())
            ws.completeNext();
    }

    FakeWindowSystem ws;
    TemporaryFolder folder;
    std::ostringstream sink;
    SettingsStore settings{folder.path() / "settings.json", sink};
    RecordingUsageReporter usage;
    TraceLog trace;
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    FakeOverlay::Log overlay;
    LayoutLibrary library;
    WindowManager manager{{ws, settings, usage, trace, pointer, mouseUp,
                           [this] { return std::make_unique<FakeOverlay>(overlay); }, sink, [] {}}};
    std::shared_ptr<FakeScreen> screen;
    std::shared_ptr<FakeWindow> window;
};

// What the user sees of a drag: each preview in turn (a target's frame, or the lit zones and
// the drop frame), how often it closed, and where the window went.
struct Seen {
    std::vector<Rect> targets;
    std::vector<std::pair<std::vector<int>, Rect>> zones;
    int closes = 0;
    std::vector<Rect> dropped;
    bool operator==(const Seen&) const = default;
};

Seen seenOn(const Desk& desk) {
    Seen seen{desk.overlay.shown, {}, desk.overlay.closes, {}};
    for (const ZonePreview& preview : desk.overlay.zonePreviews) {
        std::vector<int> lit;
        for (const ZonePreview::Zone& zone : preview.zones)
            if (zone.lit)
                lit.push_back(zone.number);
        seen.zones.emplace_back(lit, preview.drop);
    }
    for (const auto& [title, frame] : desk.ws.setFrameLog)
        seen.dropped.push_back(frame);
    return seen;
}

// The window manager's answer to the pointer at each step: the frame it gives the window.
using Frame = std::function<Rect(Point pointer)>;

Rect following(Point p) {
    return {p.x - kGrab.x, p.y - kGrab.y, 400, 300};
}

struct Case {
    const char* name;
    bool zoned;
    std::vector<Point> path;
    Frame frame;
};

std::vector<Point> line(Point from, Point to, int steps) {
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(
            {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    return points;
}

std::vector<Point> joined(std::vector<Point> a, const std::vector<Point>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Case> kCases = {
    // The frame follows the pointer exactly; the path crosses the centre's edges and ends on the
    // left edge.
    {"free move", false,
     joined(line({700, 500}, {1300, 700}, 60), line({1300, 700}, {0, 540}, 130)), following},
    // Near the left edge another window's edge pulls the frame 12 points to the right: the
    // pointer is on the left target while the frame says it is not.
    {"pulled by another window", false, line({400, 540}, {5, 540}, 79),
     [](Point p) {
         Rect f = following(p);
         if (p.x < 60)
             f.x += 12;
         return f;
     }},
    // The window manager keeps the frame on the monitor: from there on the frame only slides
    // down the monitor's edge while the pointer goes on to the left edge.
    {"held on the monitor", false, line({700, 540}, {3, 640}, 100),
     [](Point p) {
         Rect f = following(p);
         f.x = std::max(0.0, f.x);
         return f;
     }},
    // Over three columns with Shift held, across both column edges, pulled near each.
    {"across zones, pulled", true,
     joined(line({300, 500}, {1700, 520}, 140), line({1700, 520}, {900, 300}, 80)),
     [](Point p) {
         Rect f = following(p);
         for (const double edge : {640.0, 1280.0})
             if (std::abs(p.x - edge) < 10)
                 f.x += edge - p.x;
         return f;
     }},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class DerivedDragPointer : public testing::TestWithParam<Case> {};

TEST_P(DerivedDragPointer, ShowsAndDropsAsReadingEveryTime) {
    const Case& c = GetParam();
    Desk read(false, c.zoned);
    Desk derived(true, c.zoned);
    for (const Point& p : c.path) {
        for (Desk* desk : {&read, &derived})
            desk->move(c.frame(p), p);
        ASSERT_EQ(seenOn(derived), seenOn(read)) << "pointer at " << p.x << ", " << p.y;
    }
    const int readsDuringMotion = derived.pointer.locationReads;
    for (Desk* desk : {&read, &derived})
        desk->release();
    EXPECT_EQ(seenOn(derived), seenOn(read));
    EXPECT_FALSE(seenOn(read).dropped.empty());
    // The point of deriving: most frames need no reading.
    EXPECT_LT(readsDuringMotion, static_cast<int>(c.path.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Drags, DerivedDragPointer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

// A reading that trails its frame (events queued up while the pointer moved on) widens the
// reach, and a slower pointer afterwards earns a fresh reading.
TEST(DragPointerReach, GrowsWithHowFarReadingsTrailAndShrinksOnAFreshOne) {
    DragPointer pointer;
    pointer.start({0, 0, 400, 300});
    pointer.read({230, 10}, {30, 0, 400, 300}, false);
    EXPECT_EQ(pointer.reach().x, DragPointer::kPullReach + 30);
    EXPECT_FALSE(pointer.freshReadingPays());
    ASSERT_TRUE(pointer.at({32, 0, 400, 300}));
    EXPECT_EQ(*pointer.at({34, 0, 400, 300}), (Point{234, 10}));
    EXPECT_TRUE(pointer.freshReadingPays());
    // 60 points past where the offset put it.
    pointer.read({294, 10}, {34, 0, 400, 300}, false);
    EXPECT_EQ(pointer.reach().x, DragPointer::kPullReach + 60);
    // Along an edge, a reading gives no offset.
    pointer.read({5, 10}, {0, 0, 400, 300}, true);
    EXPECT_FALSE(pointer.at({0, 0, 400, 300}));
}

TEST(RectEdgeNear, ByWhereTheBoxAroundThePointLies) {
    constexpr Rect r{100, 100, 200, 100};
    struct Row {
        Point p;
        bool near;
    };
    for (const Row& row : {Row{{200, 150}, false}, Row{{105, 150}, true}, Row{{295, 150}, true},
                           Row{{200, 195}, true}, Row{{50, 150}, false}, Row{{95, 150}, true},
                           Row{{200, 40}, false}, Row{{200, 205}, true}})
        EXPECT_EQ(r.hasEdgeNear(row.p, {10, 10}), row.near) << row.p.x << ", " << row.p.y;
}

} // namespace
