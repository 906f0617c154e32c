// A move over a desktop run by an agent, with zones: the zone table follows a zoned monitor's
// zones (the other keeps its targets' cells), the drag modifiers come from the move's reports
// (none when the agent leaves them out), and a malformed modifiers field refuses the report.
#include "AgentEventJson.h"
#include "bridge/AgentPointerLocator.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "logic/support/TraceLog.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Agent events go as JSON text straight into an AgentWindowSystem, and the outcome is read back
// from its zone table, its move state, an AgentPointerLocator on top of it, and the trace. The
// fixture starts the system, gives it a snapshot with one window on two 1920x1080 monitors side by
// side, then installs the zone source. The move reports built here share the window, the pointer
// and these screens, and differ only in event name and modifiers.
constexpr const char* kScreens =
    R"([{"name":"LEFT","frame":{"x":0,"y":0,"width":1920,"height":1080},)"
    R"("workArea":{"x":0,"y":0,"width":1920,"height":1080}},)"
    R"({"name":"RIGHT","frame":{"x":1920,"y":0,"width":1920,"height":1080},)"
    R"("workArea":{"x":1920,"y":0,"width":1920,"height":1080}}])";

// The modifiers are spliced in as raw JSON, so a test can send a value that is not even an object.
// An empty string leaves the field out altogether.
std::string moveEvent(const std::string& name, const std::string& modifiers) {
    return R"({"event":")" + name +
           R"(","id":"w1","frame":{"x":100,"y":100,"width":800,"height":600},)"
           R"("pointer":{"x":900,"y":500},"screens":)" +
           kScreens + (modifiers.empty() ? "" : R"(,"modifiers":)" + modifiers) + "}";
}

class AgentZoneDrag : public testing::Test {
protected:
    AgentZoneDrag() {
        m_system.start([](Expected<Done>) {});
        m_system.handleEvent(json(std::string(R"({"event":"snapshot","screens":)") + kScreens +
                                  R"(,"windows":[{"id":"w1","title":"w1","app":"xterm","pid":1,)"
                                  R"("frame":{"x":100,"y":100,"width":800,"height":600},)"
                                  R"("minimized":false}],"active":null})"));
        m_system.setZonesOf([](const ScreenRef& screen) {
            // No zones for RIGHT, which makes it the monitor whose cells must stay as they were.
            if (screen.description().find("LEFT") == std::string::npos)
                return std::vector<Rect>{};
            // Zones are fractions of the monitor: a third of 1920 is 640, so the columns start at
            // 0, 640 and 1280.
            return std::vector<Rect>{
                {0, 0, 1.0 / 3, 1}, {1.0 / 3, 0, 1.0 / 3, 1}, {2.0 / 3, 0, 1.0 / 3, 1}};
        });
    }

    std::ostringstream m_traceText;
    TraceLog m_trace{m_traceText};
    // This name belongs to no opened connection, so nothing here reaches a real bus.
    BridgeService m_bridge{QDBusConnection(QStringLiteral("paneforge-tests-no-bus")),
                           QStringLiteral("org.kde.KWin"), m_trace};
    AgentWindowSystem m_system{m_bridge, "KWin script", "kwin", m_trace};
    AgentPointerLocator m_pointer{m_system};
};

TEST_F(AgentZoneDrag, TheZoneTableFollowsTheZonedMonitorsZones) {
    m_system.handleEvent(json(moveEvent("moveStarted", "")));
    const QJsonArray cells = m_system.zoneTable();
    std::vector<std::string> left;
    std::size_t right = 0;
    for (const QJsonValue& cell : cells) {
        const QJsonObject box = cell.toObject();
        const int x = box.value("x").toInt();
        // RIGHT starts at x 1920, so the left edge alone tells which monitor a cell belongs to.
        if (x < 1920)
            left.push_back(std::to_string(x) + "+" + std::to_string(box.value("width").toInt()) +
                           "x" + std::to_string(box.value("height").toInt()));
        else
            ++right;
    }
    EXPECT_EQ(left, (std::vector<std::string>{"0+640x1080", "640+640x1080", "1280+640x1080"}));
    EXPECT_EQ(right, 13u) << "the Classic monitor keeps its targets";
}

TEST_F(AgentZoneDrag, TheModifiersComeFromTheMovesReports) {
    m_system.handleEvent(json(moveEvent("moveStarted", R"({"shift":true,"ctrl":false})")));
    EXPECT_EQ(m_pointer.dragModifiers(), (DragModifiers{true, false}));
    m_system.handleEvent(json(moveEvent("moveStep", R"({"shift":true,"ctrl":true})")));
    EXPECT_EQ(m_pointer.dragModifiers(), (DragModifiers{true, true}));
    // A step that leaves them out keeps what the move said last.
    m_system.handleEvent(json(moveEvent("moveStep", "")));
    EXPECT_EQ(m_pointer.dragModifiers(), (DragModifiers{true, true}));
    // Ends the move, so that the modifiers it remembered cannot carry over into the next one.
    m_system.handleEvent(json(moveEvent("moveFinished", "")));

    // An agent that cannot read them leaves them out from the start: none.
    m_system.handleEvent(json(moveEvent("moveStarted", "")));
    // No value at all, which differs from a report saying that both keys are up.
    EXPECT_EQ(m_pointer.dragModifiers(), std::nullopt);
}

TEST_F(AgentZoneDrag, MalformedModifiersRefuseTheReport) {
    for (const char* bad : {R"("shift")", R"({"shift":"yes"})", R"({"ctrl":1})"}) {
        SCOPED_TRACE(bad);
        // The trace grows through the loop; searching from here keeps an earlier pass's refusal
        // from satisfying this one.
        const std::size_t traced = m_traceText.str().size();
        m_system.handleEvent(json(moveEvent("moveStarted", bad)));
        EXPECT_NE(m_traceText.str().find("refused", traced), std::string::npos);
        // The whole report is dropped, not just its modifiers, so no move begins.
        EXPECT_FALSE(m_system.isMoving());
    }
}

} // namespace
