// Tests of the connection and its dispatcher on a real X server.
#include "RigDesktop.h"

#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"

#include <xcb/randr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

RigDesktop* rigDesktop = nullptr;

class X11ConnectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { rigDesktop = new RigDesktop(RigOptions::withLayout("side")); }
    static void TearDownTestSuite() {
        delete rigDesktop;
        rigDesktop = nullptr;
    }
    void SetUp() override {
        auto opened = X11Connection::open(trace);
        ASSERT_TRUE(opened) << opened.error().description;
        connection = std::move(opened.value());
    }
    void setRootProperty(const char* name, const char* value) {
        xcb_connection_t* c = rigDesktop->connection();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, rigDesktop->root(), rigDesktop->atom(name),
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(value)), value);
        rigDesktop->sync();
    }
    bool pumpUntil(const std::function<bool()>& condition) {
        return rigDesktop->waitUntil(condition, std::chrono::milliseconds(5000),
                                     [&] { connection->dispatch(); });
    }
    void selectRootProperties() {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection->raw(), connection->root(), XCB_CW_EVENT_MASK,
                                     &mask);
        // A round trip, so the selection is in force before the rig changes anything.
        XcbReply<xcb_get_input_focus_reply_t> sync(connection->raw(),
                                                   xcb_get_input_focus(connection->raw()));
        sync.get();
    }

    TraceLog trace;
    std::unique_ptr<X11Connection> connection;
};

TEST_F(X11ConnectionTest, FailsWithAClearDescriptionWithoutADisplay) {
    auto missing = X11Connection::open(trace, ":9999");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().description.find(":9999"), std::string::npos);
}

TEST_F(X11ConnectionTest, InternsTheAtomTableInOneGo) {
    EXPECT_NE(connection->atoms()._NET_CLIENT_LIST, XCB_ATOM_NONE);
    EXPECT_NE(connection->atoms()._GTK_FRAME_EXTENTS, XCB_ATOM_NONE);
    EXPECT_EQ(connection->atoms().nameOf(connection->atoms()._NET_WM_STATE_HIDDEN),
              "_NET_WM_STATE_HIDDEN");
}

TEST_F(X11ConnectionTest, DeliversCoreEventsToEveryListenerOfTheirType) {
    selectRootProperties();
    int first = 0;
    int second = 0;
    auto a = connection->listen(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++first; });
    auto b = connection->listen(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++second; });
    auto other =
        connection->listen(XCB_KEY_PRESS, [&](const xcb_generic_event_t&) { ADD_FAILURE(); });
    setRootProperty("PANEFORGE_TEST_A", "one");
    EXPECT_TRUE(pumpUntil([&] { return first >= 1 && second >= 1; }));
}

TEST_F(X11ConnectionTest, AListenerMayRemoveItselfWhileItRuns) {
    selectRootProperties();
    int calls = 0;
    auto subscription = std::make_unique<X11Connection::Subscription>();
    *subscription = connection->listen(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) {
        ++calls;
        subscription.reset();
    });
    setRootProperty("PANEFORGE_TEST_B", "one");
    setRootProperty("PANEFORGE_TEST_B", "two");
    EXPECT_TRUE(pumpUntil([&] { return calls >= 1; }));
    connection->dispatch();
    EXPECT_EQ(calls, 1);
}

TEST_F(X11ConnectionTest, DeliversEventsThatArrivedWhileAReplyWasAwaited) {
    selectRootProperties();
    int calls = 0;
    auto subscription =
        connection->listen(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++calls; });
    setRootProperty("PANEFORGE_TEST_C", "queued");
    // Reading a reply makes xcb read the socket and queue the event before the reply.
    XcbReply<xcb_get_input_focus_reply_t> focus(connection->raw(),
                                                xcb_get_input_focus(connection->raw()));
    ASSERT_TRUE(focus.get());
    connection->dispatch();
    EXPECT_EQ(calls, 1);
}

TEST_F(X11ConnectionTest, RunsTimersInDeadlineOrderOnceDue) {
    std::vector<int> order;
    auto late = connection->runAfter(std::chrono::milliseconds(30), [&] { order.push_back(2); });
    auto early = connection->runAfter(std::chrono::milliseconds(10), [&] { order.push_back(1); });
    auto cancelled =
        connection->runAfter(std::chrono::milliseconds(5), [&] { order.push_back(9); });
    cancelled.reset();
    ASSERT_TRUE(connection->nextDeadline());
    EXPECT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(connection->nextDeadline());
}

TEST_F(X11ConnectionTest, DeliversRandrEventsWhenTheLayoutChanges) {
    xcb_randr_select_input(connection->raw(), connection->root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    XcbReply<xcb_get_input_focus_reply_t> sync(connection->raw(),
                                               xcb_get_input_focus(connection->raw()));
    sync.get();
    int calls = 0;
    auto subscription = connection->listenRandr([&](const xcb_generic_event_t&) { ++calls; });
    rigDesktop->setLayout("single");
    EXPECT_TRUE(pumpUntil([&] { return calls >= 1; }));
    rigDesktop->setLayout("side");
}

} // namespace
