// What an agent reports that Paneforge cannot take (rectangles out of range or not whole
// numbers, negative sizes, strings and lists over their caps) is refused with a trace line and
// changes nothing; a snapshot of 100,000 windows is refused by the cap; windows stay in the
// agent's order.
#include "AgentEventJson.h"
#include "bridge/AgentWindowRef.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "logic/desktoprules/OutputsByFrame.h"
#include "logic/support/TraceLog.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string frame(long x, long y, long width, long height) {
    return R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" +
           std::to_string(width) + R"(,"height":)" + std::to_string(height) + "}";
}

std::string screen(const std::string& name, const std::string& box) {
    return R"({"name":")" + name + R"(","frame":)" + box + R"(,"workArea":)" + box + "}";
}

const std::string kScreens = "[" + screen("Virtual-0", frame(0, 0, 1920, 1080)) + "]";

std::string window(const std::string& id, const std::string& box = frame(100, 100, 800, 600)) {
    return R"({"id":")" + id + R"(","title":")" + id + R"(","app":"xterm","pid":4242,"frame":)" +
           box + R"(,"minimized":false})";
}

std::string snapshot(const std::vector<std::string>& windows) {
    std::string list;
    for (const std::string& entry : windows)
        list += (list.empty() ? "" : ",") + entry;
    return R"({"event":"snapshot","screens":)" + kScreens + R"(,"windows":[)" + list +
           R"(],"active":null})";
}

std::string screenList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (list.empty() ? "" : ",") +
                screen("out-" + std::to_string(i), frame(1920L * i, 0, 1920, 1080));
    return "[" + list + "]";
}

class AgentEvents : public testing::Test {
protected:
    AgentEvents() {
        m_system.onWindowCreated([this](const WindowCreatedEvent& e) {
            m_news.push_back("created " + e.window->title());
        });
        m_system.onWindowDestroyed([this](const WindowDestroyedEvent& e) {
            m_news.push_back("destroyed " + e.window->title());
        });
        m_system.onWindowFrameChanged([this](const WindowFrameChangedEvent& e) {
            m_news.push_back("frame " + e.window->title());
        });
        m_system.onScreenLayoutChanged(
            [this](const ScreenLayoutChangedEvent&) { m_news.push_back("screens"); });
        m_system.onShortcut(
            [this](const std::string& name) { m_news.push_back("shortcut " + name); });
        m_system.start([](Expected<Done>) {});
        report(snapshot({window("w1"), window("w2")}));
        m_news.clear();
    }

    void report(const std::string& text) { m_system.handleEvent(json(text)); }
    void report(const QJsonObject& event) { m_system.handleEvent(event); }

    std::vector<std::string> windowIds() const {
        std::vector<std::string> ids;
        for (const WindowPtr& window : m_system.allWindows())
            ids.push_back(static_cast<const AgentWindowRef&>(*window).state().id);
        return ids;
    }

    // Everything the window system knows, in one line per screen and window.
    std::string known() const {
        std::string text;
        for (const ScreenPtr& screen : m_system.screens())
            text += screen->description() + " " + screen->visibleFrame().description() + "\n";
        for (const WindowPtr& window : m_system.allWindows()) {
            const AgentWindowState& state = static_cast<const AgentWindowRef&>(*window).state();
            text += state.id + " " + state.title + " " + state.app + " " +
                    std::to_string(state.pid) + " " + std::to_string(state.frame.x) + "," +
                    std::to_string(state.frame.y) + " " + std::to_string(state.frame.width) + "x" +
                    std::to_string(state.frame.height) + (state.minimized ? " minimized" : "") +
                    "\n";
        }
        const Point pointer = m_system.lastPointer();
        return text + "pointer " + std::to_string(pointer.x) + "," + std::to_string(pointer.y);
    }

    std::ostringstream m_traceText;
    TraceLog m_trace{m_traceText};
    BridgeService m_bridge{QDBusConnection(QStringLiteral("paneforge-tests-no-bus")),
                           QStringLiteral("org.kde.KWin"), m_trace};
    AgentWindowSystem m_system{m_bridge, "KWin script", "kwin", m_trace};
    std::vector<std::string> m_news;
};

struct BadEvent {
    std::string name;
    std::string event;
};

void PrintTo(const BadEvent& c, std::ostream* out) {
    *out << c.name;
}

class RefusedEvents : public AgentEvents, public testing::WithParamInterface<BadEvent> {};

TEST_P(RefusedEvents, ChangeNothingAndLeaveATraceLine) {
    const std::string before = known();
    const std::size_t traced = m_traceText.str().size();
    report(GetParam().event);
    EXPECT_EQ(known(), before);
    EXPECT_EQ(m_news, std::vector<std::string>{});
    EXPECT_NE(m_traceText.str().find("refused", traced), std::string::npos)
        << "trace: " << m_traceText.str().substr(traced);
}

const std::string kLong(5000, 'a');
const std::string kFrameChanged = R"({"event":"frameChanged","id":"w1","frame":)";
const std::string kTwoToThe62 = "4611686018427387904";

INSTANTIATE_TEST_SUITE_P(
    Rectangles, RefusedEvents,
    testing::Values(
        BadEvent{"Fraction", kFrameChanged + R"({"x":10.5,"y":0,"width":800,"height":600}})"},
        BadEvent{"FractionalSize",
                 kFrameChanged + R"({"x":10,"y":0,"width":800.25,"height":600}})"},
        BadEvent{"HugeDouble", kFrameChanged + R"({"x":1e300,"y":0,"width":800,"height":600}})"},
        BadEvent{"BeyondTwoToThe24", kFrameChanged + frame(16777217, 0, 800, 600) + "}"},
        BadEvent{"BeyondMinusTwoToThe24", kFrameChanged + frame(0, -16777217, 800, 600) + "}"},
        BadEvent{"FortyBitCoordinate", kFrameChanged + frame(1099511627776, 0, 800, 600) + "}"},
        BadEvent{"NegativeWidth", kFrameChanged + frame(100, 100, -800, 600) + "}"},
        BadEvent{"NegativeHeight", kFrameChanged + frame(100, 100, 800, -1) + "}"},
        BadEvent{"SizeBeyondTwoToThe24", kFrameChanged + frame(0, 0, 16777217, 600) + "}"},
        BadEvent{"NaNAsText", kFrameChanged + R"({"x":"NaN","y":0,"width":800,"height":600}})"},
        BadEvent{"NumberAsText", kFrameChanged + R"({"x":"10","y":0,"width":800,"height":600}})"},
        BadEvent{"NullCoordinate", kFrameChanged + R"({"x":null,"y":0,"width":800,"height":600}})"},
        BadEvent{"MissingCoordinate", kFrameChanged + R"({"y":0,"width":800,"height":600}})"},
        BadEvent{"BooleanCoordinate",
                 kFrameChanged + R"({"x":true,"y":0,"width":800,"height":600}})"},
        BadEvent{"NotAnObject", kFrameChanged + "[1,2,3,4]}"},
        BadEvent{"NoFrame", R"({"event":"frameChanged","id":"w1"})"},
        BadEvent{"WindowChangedWithAFraction",
                 R"({"event":"windowChanged","window":)" +
                     window("w1", R"({"x":0.5,"y":0,"width":800,"height":600})") + "}"},
        BadEvent{"MoveStepWithAHugePointer", R"({"event":"moveStep","id":"w1","frame":)" +
                                                 frame(100, 100, 800, 600) +
                                                 R"(,"pointer":{"x":1e300,"y":5}})"},
        BadEvent{"MoveStepWithAFractionalPointer", R"({"event":"moveStep","id":"w1","frame":)" +
                                                       frame(100, 100, 800, 600) +
                                                       R"(,"pointer":{"x":3,"y":5.5}})"},
        BadEvent{"ShortcutWithABrokenEarlyMove",
                 R"({"event":"shortcut","name":"paneforge-left","active":"w1","screens":)" +
                     kScreens +
                     R"(,"moved":{"frame":{"x":0,"y":0,"width":-960,"height":1080},"from":)" +
                     frame(100, 100, 800, 600) + "}}"},
        // Summed as 64-bit integers these overflow (the right edge of the layout).
        BadEvent{"ScreenPastSixtyFourBits",
                 R"({"event":"screensChanged","screens":[)" +
                     screen("Virtual-0", R"({"x":)" + kTwoToThe62 + R"(,"y":0,"width":)" +
                                             kTwoToThe62 + R"(,"height":1080})") +
                     "]}"},
        BadEvent{"ScreenWithANegativeWorkArea",
                 R"({"event":"screensChanged","screens":[{"name":"Virtual-0","frame":)" +
                     frame(0, 0, 1920, 1080) + R"(,"workArea":)" + frame(0, 0, -1920, 1040) +
                     "}]}"}));

INSTANTIATE_TEST_SUITE_P(
    Caps, RefusedEvents,
    testing::Values(
        BadEvent{"SixtyFiveScreens",
                 R"({"event":"screensChanged","screens":)" + screenList(65) + "}"},
        BadEvent{"SnapshotOfSixtyFiveScreens", R"({"event":"snapshot","screens":)" +
                                                   screenList(65) + R"(,"windows":[)" +
                                                   window("w1") + R"(],"active":null})"},
        BadEvent{"TitleOverFourKiB", R"({"event":"windowAdded","window":{"id":"w3","title":")" +
                                         kLong + R"(","app":"xterm","pid":4242,"frame":)" +
                                         frame(0, 0, 10, 10) + "}}"},
        BadEvent{"IdOverFourKiB", R"({"event":"windowAdded","window":)" + window(kLong) + "}"},
        BadEvent{"AppOverFourKiB",
                 R"({"event":"windowAdded","window":{"id":"w3","title":"t","app":")" + kLong +
                     R"(","pid":4242,"frame":)" + frame(0, 0, 10, 10) + "}}"},
        BadEvent{"ScreenNameOverFourKiB", R"({"event":"screensChanged","screens":[)" +
                                              screen(kLong, frame(0, 0, 1920, 1080)) + "]}"},
        BadEvent{"ScreenSerialOverFourKiB",
                 R"({"event":"screensChanged","screens":[{"name":"DP-1","frame":)" +
                     frame(0, 0, 1920, 1080) + R"(,"workArea":)" + frame(0, 0, 1920, 1080) +
                     R"(,"serial":")" + kLong + R"("}]})"},
        BadEvent{"EventNameOverFourKiB", R"({"event":")" + kLong + R"("})"},
        BadEvent{"NewWindowWithANegativeSize",
                 R"({"event":"windowAdded","window":)" + window("w3", frame(0, 0, 10, -10)) + "}"},
        BadEvent{
            "NewWindowWithAFractionalPid",
            R"({"event":"windowAdded","window":{"id":"w3","title":"t","app":"a","pid":12.5,"frame":)" +
                frame(0, 0, 10, 10) + "}}"},
        BadEvent{
            "NewWindowWithAHugePid",
            R"({"event":"windowAdded","window":{"id":"w3","title":"t","app":"a","pid":1e300,"frame":)" +
                frame(0, 0, 10, 10) + "}}"}));

TEST_F(AgentEvents, ASnapshotLeavesOutTheWindowsItCannotReadAndKeepsTheRest) {
    report(snapshot({window("w1"), window("w3", frame(0, 0, 10, -10)),
                     window("w4", R"({"x":1.5,"y":0,"width":10,"height":10})"), window("w5")}));
    EXPECT_EQ(windowIds(), (std::vector<std::string>{"w1", "w5"}));
    EXPECT_NE(m_traceText.str().find("refused"), std::string::npos);
}

QJsonObject hugeSnapshot(int count) {
    QJsonArray windows;
    for (int i = 0; i < count; ++i)
        windows.append(json(window("crowd-" + std::to_string(i))));
    QJsonObject event = json(snapshot({}));
    event.insert(QStringLiteral("windows"), windows);
    return event;
}

TEST_F(AgentEvents, ASnapshotOfAHundredThousandWindowsIsRefusedByTheCap) {
    report(hugeSnapshot(100000));
    EXPECT_EQ(windowIds(), (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(m_news, std::vector<std::string>{});
    EXPECT_NE(m_traceText.str().find("refused"), std::string::npos);
}

TEST_F(AgentEvents, ASnapshotAtTheCapIsTakenAndAWindowBeyondItIsRefused) {
    report(hugeSnapshot(4096));
    ASSERT_EQ(m_system.allWindows().size(), 4096u);
    EXPECT_EQ(windowIds().front(), "crowd-0");
    EXPECT_EQ(windowIds().back(), "crowd-4095");
    m_news.clear();
    report(R"({"event":"windowAdded","window":)" + window("one-too-many") + "}");
    EXPECT_EQ(m_system.allWindows().size(), 4096u);
    EXPECT_EQ(m_news, std::vector<std::string>{});
    EXPECT_NE(m_traceText.str().find("refused"), std::string::npos);
}

TEST_F(AgentEvents, WindowsStayInTheAgentsOrder) {
    report(snapshot({window("w3"), window("w1"), window("w2")}));
    EXPECT_EQ(windowIds(), (std::vector<std::string>{"w1", "w2", "w3"}))
        << "known windows keep their place; new ones come after";
    report(R"({"event":"windowAdded","window":)" + window("w4") + "}");
    report(R"({"event":"windowRemoved","id":"w2"})");
    EXPECT_EQ(windowIds(), (std::vector<std::string>{"w1", "w3", "w4"}));
    m_news.clear();
    report(snapshot({window("w4"), window("w5"), window("w3")}));
    EXPECT_EQ(windowIds(), (std::vector<std::string>{"w3", "w4", "w5"}));
    EXPECT_EQ(m_news, (std::vector<std::string>{"created w5", "destroyed w1"}));
}

TEST_F(AgentEvents, AFrameTheAgentReportsWithinTheRangeIsTaken) {
    report(kFrameChanged + frame(-16777216, 16777216, 0, 16777216) + "}");
    const AgentWindowState& state =
        static_cast<const AgentWindowRef&>(*m_system.allWindows().front()).state();
    EXPECT_EQ(state.frame, (RootBox{-16777216, 16777216, 0, 16777216}));
    EXPECT_EQ(m_news, std::vector<std::string>{"frame w1"});
}

TEST_F(AgentEvents, AScreenIsKnownByItsConnectorAndWhatTheCompositorSaysOfItsMonitor) {
    const std::string box = frame(0, 0, 1920, 1080);
    const std::string right = frame(1920, 0, 1920, 1080);
    // Two monitors of the same model, told apart by their serials; a third screen says nothing
    // of its monitor (a virtual output, or KWin 5.27).
    report(R"({"event":"screensChanged","screens":[)"
           R"({"name":"DP-1","frame":)" +
           box + R"(,"workArea":)" + box +
           R"(,"make":"Dell Inc.","model":"DELL U2720Q","serial":"7XKQ123"},)"
           R"({"name":"DP-2","frame":)" +
           right + R"(,"workArea":)" + right +
           R"(,"make":"Dell Inc.","model":"DELL U2720Q","serial":"9ZZQ456"},)" +
           screen("Virtual-0", frame(3840, 0, 1920, 1080)) + "," +
           // GNOME names its screens by index and gives the connector apart.
           R"({"name":"monitor-3","frame":)" + frame(5760, 0, 1920, 1080) + R"(,"workArea":)" +
           frame(5760, 0, 1920, 1080) +
           R"(,"connector":"HDMI-1","make":"GSM","model":"LG HDR 4K","serial":"0x0001e2f4"}]})");
    const std::vector<ScreenPtr> screens = m_system.screens();
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0]->identity(),
              (MonitorIdentity{"DP-1", "Dell Inc.", "DELL U2720Q", "7XKQ123"}));
    EXPECT_EQ(screens[1]->identity(),
              (MonitorIdentity{"DP-2", "Dell Inc.", "DELL U2720Q", "9ZZQ456"}));
    EXPECT_EQ(screens[2]->identity(), (MonitorIdentity{"Virtual-0", "", "", ""}));
    EXPECT_EQ(screens[3]->identity(),
              (MonitorIdentity{"HDMI-1", "GSM", "LG HDR 4K", "0x0001e2f4"}));
}

TEST_F(AgentEvents, OutputsNamedByIndexTakeTheCompositorsNamesOnceBothListsAgree) {
    // KWin 5.27's scripts know outputs by index; the compositor names them to its clients.
    std::vector<FramedOutput> compositor = {
        {{0, 0, 1920, 1080}, {"Virtual-0", "", "", ""}},
        {{1920, 0, 1920, 1080}, {"Virtual-1", "BOE", "0x0a1c", ""}}};
    m_system.setOutputIdentities(
        [&](const std::vector<RootBox>& frames) { return identitiesByFrame(frames, compositor); });
    const auto identities = [&] {
        std::vector<std::string> names;
        for (const ScreenPtr& screen : m_system.screens())
            names.push_back(screen->identity().description());
        return names;
    };
    const auto outputs = [&](const std::vector<std::string>& boxes) {
        std::string list;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            list += (list.empty() ? "" : ",") + screen("screen-" + std::to_string(i), boxes[i]);
        report(R"({"event":"screensChanged","screens":[)" + list + "]}");
    };

    outputs({frame(0, 0, 1920, 1080), frame(1920, 0, 1920, 1080)});
    EXPECT_EQ(identities(), (std::vector<std::string>{"Virtual-0", "Virtual-1 (BOE 0x0a1c)"}));

    // The first output goes; the agent hears first and its screen-0 is now the other monitor.
    m_news.clear();
    outputs({frame(0, 0, 1920, 1080)});
    EXPECT_EQ(identities(), (std::vector<std::string>{"screen-0"}))
        << "while the lists differ no monitor may take another's identity";
    compositor = {{{0, 0, 1920, 1080}, {"Virtual-1", "BOE", "0x0a1c", ""}}};
    m_system.outputIdentitiesChanged();
    EXPECT_EQ(identities(), (std::vector<std::string>{"Virtual-1 (BOE 0x0a1c)"}));
    EXPECT_EQ(m_news, (std::vector<std::string>{"screens", "screens"}));
}

TEST_F(AgentEvents, AnApplicationsMainWindowIsItsMostRecentlyActiveWindowStillOpen) {
    const std::string other =
        R"({"id":"w3","title":"w3","app":"xclock","pid":77,"frame":)" + frame(0, 0, 300, 300) + "}";
    report(R"({"event":"windowAdded","window":)" + other + "}");
    const auto title = [](const auto& pointer) { return pointer ? pointer->title() : "none"; };
    const auto appName = [](const AppPtr& app) {
        return app ? app->bundleIdentifier().value_or("?") : "none";
    };
    m_system.onMainWindowChanged([&](const MainWindowChangedEvent& e) {
        m_news.push_back("main " + title(e.oldMainWindow) + "->" + title(e.newMainWindow));
    });
    m_system.onFrontmostAppChanged([&](const FrontmostAppChangedEvent& e) {
        m_news.push_back("frontmost " + appName(e.oldApp) + "->" + appName(e.newApp));
    });
    m_news.clear();
    const auto activate = [this](const std::string& id) {
        report(R"({"event":"activated","id":")" + id + R"("})");
    };

    // Never active yet, xterm's main window is its first: w1.
    activate("w2");
    activate("w3");
    activate("w1");
    activate("w2");
    activate("w1");
    EXPECT_EQ(m_news, (std::vector<std::string>{
                          "main w1->w2", "frontmost none->xterm", "frontmost xterm->xclock",
                          "main w2->w1", "frontmost xclock->xterm", "main w1->w2", "main w2->w1"}));
    report(R"({"event":"windowRemoved","id":"w1"})");
    EXPECT_EQ(title(m_system.mainWindowOf("pid:4242")), "w2");
    EXPECT_EQ(m_system.frontmostApp(), nullptr);
    m_news.clear();
    activate("w2");
    EXPECT_EQ(m_news, std::vector<std::string>{"frontmost none->xterm"});
}

} // namespace
