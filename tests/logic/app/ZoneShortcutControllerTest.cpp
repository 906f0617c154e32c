// The zone and layout keys end to end over fakes: a press of a registered default puts the
// window on its zone, the layout keys switch the monitor of the current window (and move no
// window), and a press that can do nothing says why in the trace.
#include "FakeHotkeyGrabber.h"
#include "WindowManagerFixture.h"

#include "logic/app/LayoutCommands.h"
#include "logic/app/ZoneShortcutController.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "logic/zones/LayoutStore.h"

#include <cmath>

namespace {

// The modifiers of the registered defaults. press() uses them when given only a key code, so a
// bare digit there means the default zone key.
constexpr std::uint32_t kCtrlAltSuper = ZoneShortcuts::kDefaultModifierFlags;

// Fractions of 1800 px are not whole in binary.
Rect rounded(const Rect& r) {
    // A third of 1800 px is 600, but the layout's fraction 1/3 has no exact binary form, so
    // products may miss the whole pixel slightly. Rounding makes an exact comparison possible.
    return {std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height)};
}

// Joins the real binder, controller, commands and store over a fake grabber. A press runs from the
// grabber through the binding to the manager, and the results are read from the fake windows, the
// store and the trace.
class ZoneShortcutPresses : public WindowManagerFixture {
protected:
    void SetUp() override {
        left = ws.addScreen("DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        right = ws.addScreen("DP-2", {1920, 0, 1800, 1080});
        manager.setZoneLayouts([this] { return &store.library(); });
        manager.start();
        window = ws.addWindow("editor", {2000, 100, 400, 300});
        // The defaults are registered before the controller binds its keys. Tests that call
        // record() change the settings only after that and still expect the press to work, so the
        // binder has to follow later changes.
        shortcuts.registerDefaultShortcuts();
        controller.bindShortcuts();
    }

    // Assigns to the monitor of the current window, DP-2 here. ASSERT_FALSE leaves only this
    // helper on failure; the calling test goes on.
    void assign(const std::string& layout) { ASSERT_FALSE(commands.assign(layout).failure); }
    std::string layoutOf(const std::shared_ptr<FakeScreen>& screen) {
        // The order matters: layoutFor() takes an index into this list, 0 for the left monitor and
        // 1 for the right.
        const std::vector<MonitorIdentity> present{left->identity(), right->identity()};
        return store.library().layoutFor(present, screen == left ? 0 : 1).name();
    }
    // Returns whether a grab existed for the combination, not whether anything was placed: a press
    // that only writes to the trace still gives true. The pending requests are completed first, so
    // the frames are final when it returns.
    bool press(int keyCode, std::uint32_t flags = kCtrlAltSuper) {
        const bool pressed = grabber.press(Shortcut(keyCode, flags));
        while (!ws.requests.empty())
            ws.completeNext();
        return pressed;
    }
    // A key without a default, recorded as the user would.
    void record(std::string_view key, int keyCode) {
        settings.setData(key, Shortcut(keyCode, kCtrlAltSuper).archived());
    }
    // Counts from 1, as the layout keys do, which leaves 0 free to mean that the name is not in
    // the list.
    std::size_t numberOf(const std::string& layout) const {
        const auto& layouts = store.library().layouts();
        for (std::size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i].name() == layout)
                return i + 1;
        return 0;
    }

    LayoutStore store{folder.path() / "layouts.json", warnings};
    LayoutCommands commands{{store, ws, manager}};
    ShortcutManager shortcuts{settings};
    FakeHotkeyGrabber grabber;
    // The binder is built before the controller that uses it, and after the settings and grabber
    // it stands on; the members are initialised in this order.
    SettingsShortcutBinder binder{settings, grabber, trace};
    ZoneShortcutController controller{{binder, manager, commands, trace}};
    std::shared_ptr<FakeScreen> left, right;
    std::shared_ptr<FakeWindow> window;
};

} // namespace

TEST_F(ZoneShortcutPresses, TheDefaultDigitPutsTheWindowOnThatZoneOfItsMonitor) {
    assign("Columns 3");
    settings.setInteger(SettingsKeys::windowGap, 12);
    // The digits array starts at 0, so index 2 is the key 3.
    ASSERT_TRUE(press(VirtualKeyCodes::digits[2]));
    // The right column of DP-2 (1920 + 1200 .. 1920 + 1800), half a gap on its inner edge.
    ASSERT_EQ(ws.setFrameLog.size(), 1u);
    // The column runs from 3120 to 3720. The inner edge gives up 6 and the screen edge 12, so x =
    // 3126 and the width is 600 - 6 - 12 = 582. Top and bottom lose 12 each: 1080 - 24 = 1056.
    EXPECT_EQ(rounded(ws.setFrameLog[0].second), (Rect{3126, 12, 582, 1056}));

    // Beside it, by a recorded key: the middle column.
    record("zoneLeft", VirtualKeyCodes::leftArrow);
    ASSERT_TRUE(press(VirtualKeyCodes::leftArrow));
    ASSERT_EQ(ws.setFrameLog.size(), 2u);
    // The middle column runs from 2520 to 3120 and has a neighbour on both sides. Each side gives
    // up 6, so x = 2526 and the width is 588.
    EXPECT_EQ(rounded(ws.setFrameLog[1].second), (Rect{2526, 12, 588, 1056}));
}

TEST_F(ZoneShortcutPresses, APressThatPlacesNothingSaysWhyInTheTrace) {
    struct Case {
        const char* what;
        const char* layout;
        int digit;
        const char* said;
    };
    const Case cases[] = {
        {"Classic has no zones", "Classic", 1, "shortcut \"zone1\": the monitor's layout is"},
        {"fewer zones than the number", "Columns 2", 3, "shortcut \"zone3\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assign(c.layout);
        // Emptied for each row, so a message left by the previous one can't satisfy the search.
        traceLines.str("");
        // The press itself must succeed: the key is bound, and only the action behind it finds
        // nothing to do.
        ASSERT_TRUE(press(VirtualKeyCodes::digits[static_cast<std::size_t>(c.digit - 1)]));
        EXPECT_TRUE(ws.setFrameLog.empty());
        EXPECT_NE(traceLines.str().find(c.said), std::string::npos) << traceLines.str();
    }
}

TEST_F(ZoneShortcutPresses, NextAndPreviousLayoutStepThroughTheListAndWrapAround) {
    record("nextLayout", VirtualKeyCodes::k);
    record("previousLayout", VirtualKeyCodes::j);
    const auto& layouts = store.library().layouts();
    // With only two layouts the second would also be the last, and a step forward could not be
    // told from wrapping backwards.
    ASSERT_GE(layouts.size(), 3u);

    ASSERT_TRUE(press(VirtualKeyCodes::k));
    // Classic is at index 0. The presses then go k to 1, j to 0, j past the front to the last, and
    // k past the end to 0 again.
    EXPECT_EQ(layoutOf(right), layouts[1].name());
    EXPECT_EQ(layoutOf(left), "Classic") << "only the monitor of the current window";
    ASSERT_TRUE(press(VirtualKeyCodes::j));
    ASSERT_TRUE(press(VirtualKeyCodes::j));
    EXPECT_EQ(layoutOf(right), layouts.back().name()) << "back past the first: the last";
    ASSERT_TRUE(press(VirtualKeyCodes::k));
    EXPECT_EQ(layoutOf(right), "Classic") << "on past the last: the first";
    // A switch moves no window: the next drop or key uses the layout.
    EXPECT_TRUE(ws.setFrameLog.empty());
    EXPECT_EQ(window->frameRect, (Rect{2000, 100, 400, 300}));
}

TEST_F(ZoneShortcutPresses, LayoutNumberAssignsThatLayoutOfTheListAndNoOtherNumber) {
    const std::size_t count = store.library().layouts().size();
    // The test needs a ninth layout to choose; with fewer, the key for layout 9 would have nothing
    // to assign.
    ASSERT_GE(count, 9u) << "the built-ins alone fill the nine keys";
    record("layout3", VirtualKeyCodes::digits[2]);
    record("layout9", VirtualKeyCodes::digits[8]);
    // The defaults of zone 3 and zone 9 are the same combinations; cleared as the user would.
    settings.setData("zone3", SettingsData{});
    // Empty data stands for a cleared shortcut. Had the zone keys kept their defaults, the same
    // combination would belong to two actions and the press would not single out the layout key.
    settings.setData("zone9", SettingsData{});
    ASSERT_TRUE(press(VirtualKeyCodes::digits[2]));
    EXPECT_EQ(numberOf(layoutOf(right)), 3u);
    ASSERT_TRUE(press(VirtualKeyCodes::digits[8]));
    EXPECT_EQ(numberOf(layoutOf(right)), 9u);

    // The two numbers just outside the valid range of 1 to count. Neither may wrap around, unlike
    // the next and previous keys.
    for (const std::size_t number : {std::size_t{0}, count + 1}) {
        SCOPED_TRACE(number);
        const LayoutCommands::Answer answer = commands.assignNumber(number);
        ASSERT_TRUE(answer.failure);
        EXPECT_TRUE(answer.unknown);
        EXPECT_EQ(answer.lines.size(), count) << "the list, to choose from";
        // Still the ninth layout from the last press, so a refused number leaves the assignment
        // alone.
        EXPECT_EQ(numberOf(layoutOf(right)), 9u);
    }
}

TEST_F(ZoneShortcutPresses, NoCurrentWindowIsTracedAndChangesNothing) {
    record("nextLayout", VirtualKeyCodes::k);
    // The monitors stay and only the window goes, so it is the missing window that stops both
    // keys.
    ws.windowList.clear();
    ASSERT_TRUE(press(VirtualKeyCodes::k));
    ASSERT_TRUE(press(VirtualKeyCodes::digits[0]));
    EXPECT_EQ(layoutOf(right), "Classic");
    const std::string said = traceLines.str();
    // The layout key and the zone key report the missing window in different words, each after its
    // own shortcut name, so both messages are looked for.
    EXPECT_NE(said.find("shortcut \"nextLayout\": there is no active window"), std::string::npos)
        << said;
    EXPECT_NE(said.find("shortcut \"zone1\": there is no window"), std::string::npos) << said;
}

TEST_F(ZoneShortcutPresses, UnbindingReleasesEveryGrab) {
    // Counted right after SetUp(), with nothing recorded yet: only keys that have a combination
    // reach the grabber.
    EXPECT_EQ(grabber.grabs.size(), 9u) << "zone 1 to 9 have defaults, the others none";
    controller.unbindShortcuts();
    // A grab left behind would keep its combination taken after the controller had let go of it.
    EXPECT_TRUE(grabber.grabs.empty());
}
