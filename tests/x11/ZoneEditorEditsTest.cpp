// The zone editor edits a layout in the Paneforge that ships, on the second of two monitors, by
// real XTest input alone: once with the mouse (clicks split, a splitter dragged, two zones
// selected by a drag and merged, Save) and once with the keyboard alone (Tab, S, arrows, M and an
// arrow, Ctrl+S). What it stored is read back from layouts.json, and a window dragged with Shift
// then lands on each of the two zones. Where the toolbar's buttons lie comes from Paneforge's
// trace, as on Wayland.
#include "PrivateHome.h"
#include "RigDesktop.h"
#include "XdotoolDrag.h"

#include "logic/zones/LayoutStore.h"
#include "x11/connection/XcbReply.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The user's layouts, as another program writes them (custom-layouts.json): one whole zone each
// to be edited into the same two columns (the third from the layout manager's Edit), and two of
// two columns to be renamed and deleted while the editor has them open.
struct UserLayout {
    const char* name;
    std::vector<int> columns; // in hundredths of a percent
};
const UserLayout kUserLayouts[] = {
    {"Mouse made", {10000}},        {"Keyboard made", {10000}},     {"Manager made", {10000}},
    {"Renamed soon", {4000, 6000}}, {"Deleted soon", {4500, 5500}},
};

std::string userLayoutsFile() {
    std::string text = R"({"custom-layouts": [)";
    for (std::size_t n = 0; n < std::size(kUserLayouts); ++n) {
        const UserLayout& layout = kUserLayouts[n];
        std::string sizes;
        std::string cells;
        for (std::size_t i = 0; i < layout.columns.size(); ++i) {
            sizes += (i ? ", " : "") + std::to_string(layout.columns[i]);
            cells += (i ? ", " : "") + std::to_string(i);
        }
        text += std::string(n ? ", " : "") + R"({"uuid": "{5B1D6A12-0000-4000-8000-0000000000A)" +
                std::to_string(n + 1) + R"(}", "name": ")" + layout.name +
                R"(", "type": "grid", "info": {"rows": 1, "columns": )" +
                std::to_string(layout.columns.size()) +
                R"(, "rows-percentage": [10000], "columns-percentage": [)" + sizes +
                R"(], "cell-child-map": [[)" + cells +
                R"(]], "show-spacing": false, "spacing": 0, "sensitivity-radius": 20}})";
    }
    return text + "]}";
}

constexpr const char* kSettings = R"({"PFFirstLaunch": true, "PFTakenShortcutsNoticed": "",
 "UUID": "5B0E1F3A-8C1D-4E2B-9A7F-0C6D2E4B1A94", "PFDisplayOverlayWindow": true,
 "PFAutoCenterWindow": true, "PFRestoreSizeOnDragAway": true})";

// The side layout: RIGHT 1920x1080+1920+0, no panel.
const RootRect kRight{1920, 0, 1920, 1080};

std::string windowManagerUnderTest() {
    const char* windowManager = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return windowManager != nullptr && *windowManager != '\0' ? windowManager : "openbox";
}

// Managers that hold some of Paneforge's default shortcuts: Paneforge's first start there asks
// about them in a notice, which waits for its answer while the editor is used beside it.
constexpr const char* kManagersHoldingShortcuts[] = {"xfwm4"};

bool managerHoldsShortcuts() {
    for (const char* manager : kManagersHoldingShortcuts)
        if (windowManagerUnderTest() == manager)
            return true;
    return false;
}

// The rig's second monitor is a RandR monitor without an output of its own; xfwm4 takes its
// monitors from the outputs, sees one, and keeps the last 29 px of every window on the first
// (its moves, wmctrl's and Paneforge's alike end at x 1891), so no window lies on RIGHT alone.
constexpr const char* kXfwm4SeesOneMonitor =
    "the drag afterwards is left out: xfwm4 knows only monitors that have a RandR output, and the "
    "rig's second one has none, so xfwm4 keeps the last 29 px of any window on the first";

PrivateHome* home = nullptr;
RigDesktop* rig = nullptr;
pid_t paneforgeProcess = 0;

std::filesystem::path configFolder() {
    return home->configFolder();
}
std::filesystem::path traceFile() {
    return home->path() / "paneforge-trace.txt";
}

int paneforge(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{PANEFORGE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return rig->run(argv);
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line to the running Paneforge's instance socket, as the layout manager's Edit does; its
// answer.
std::string instanceRequest(const std::string& line) {
    std::string key;
    for (char c : std::string(std::getenv("DISPLAY")))
        key += std::isalnum(static_cast<unsigned char>(c)) || c == '.' ? c : '_';
    const std::filesystem::path path =
        home->path() / "run" /
        ("com.brightfen.Paneforge-" + std::to_string(::getuid()) + "-" + key + ".socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return "no socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = line + "\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[512];
            ssize_t got = 0;
            while (answer.find('\n') == std::string::npos &&
                   (got = ::read(fd, buffer, sizeof buffer)) > 0)
                answer.append(buffer, static_cast<std::size_t>(got));
        }
    } else {
        answer = "cannot connect to " + path.string();
    }
    ::close(fd);
    return answer;
}

struct Zones {
    std::vector<RootRect> rects; // in the editor window's pixels
};

class ZoneEditorEdits : public testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new PrivateHome(kSettings);
        std::ofstream(home->path() / "custom-layouts.json") << userLayoutsFile();

        RigOptions options = RigOptions::withLayout("side");
        options.windowManager = windowManagerUnderTest();
        rig = new RigDesktop(options);
        paneforgeProcess = rig->spawn({"sh", "-c", "PANEFORGE_TRACE=1 exec \"$0\" 2>\"$1\"",
                                       PANEFORGE_BINARY, traceFile().string()});
        ASSERT_TRUE(rig->waitUntil([] { return paneforge({"--shortcuts"}) == 0; }, 30s));
        ASSERT_EQ(paneforge({"--import-layouts", (home->path() / "custom-layouts.json").string()}),
                  0);
        // The notice stays up through the first test: the editor must take input meanwhile.
        if (managerHoldsShortcuts()) {
            ASSERT_TRUE(rig->waitUntil([] { return !shortcutsNotice().empty(); }, 30s))
                << "no notice of the taken shortcuts";
        }
    }
    static std::string shortcutsNotice() {
        return rig->capture({"xdotool", "search", "--onlyvisible", "--name", "^Paneforge$"});
    }
    // Takes the alternatives (the notice's default button) with Return: the editor's keys are not
    // among them. After the editor's windows came and went xfwm4 may refuse to activate the
    // notice, and the key goes elsewhere: the notice is given the focus directly, and asked again
    // each second until it goes.
    static void answerTheShortcutsNotice() {
        std::string notice;
        ASSERT_TRUE(rig->waitUntil(
            [&] {
                notice = shortcutsNotice();
                return !notice.empty();
            },
            30s))
            << "no notice of the taken shortcuts";
        notice = notice.substr(0, notice.find('\n'));
        auto asked = std::chrono::steady_clock::time_point();
        ASSERT_TRUE(rig->waitUntil(
            [] { return shortcutsNotice().empty(); }, 20s,
            [&] {
                if (std::chrono::steady_clock::now() - asked < 1s)
                    return;
                asked = std::chrono::steady_clock::now();
                rig->run({"xdotool", "windowactivate", notice});
                rig->run({"xdotool", "windowfocus", "--sync", notice, "key", "Return"});
            }))
            << "the notice stayed";
    }
    static void TearDownTestSuite() {
        if (rig != nullptr && paneforgeProcess > 0)
            rig->terminate(paneforgeProcess);
        delete rig;
        rig = nullptr;
        delete home;
        home = nullptr;
    }
    void TearDown() override {
        rig->run({"xdotool", "mouseup", "1", "keyup", "shift", "keyup", "ctrl"});
        if (managerHoldsShortcuts() && !shortcutsNotice().empty())
            answerTheShortcutsNotice();
        if (window != 0)
            rig->run({"xdotool", "windowkill", std::to_string(window)});
    }

    std::string traceSince(std::size_t from) {
        const std::string text = readAll(traceFile());
        return from < text.size() ? text.substr(from) : std::string();
    }
    // The zones of the editor's latest zone line after `from` in the trace, at its full size.
    std::optional<Zones> zonesSince(std::size_t from, const std::string& layout) {
        static const std::regex zone(R"( (\d+) \((\d+), (\d+), (\d+), (\d+)\))");
        const std::string text = traceSince(from);
        const std::string head = "zone editor: " + layout + " on RIGHT, size (0, 0, 1920, 1080)";
        const std::size_t at = text.rfind(head);
        if (at == std::string::npos)
            return std::nullopt;
        std::string line = text.substr(at, text.find('\n', at) - at);
        line = line.substr(line.find(", zones") + 7);
        Zones zones;
        for (std::sregex_iterator i(line.begin(), line.end(), zone), end; i != end; ++i)
            zones.rects.push_back(
                {std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4]), std::stoi((*i)[5])});
        return zones;
    }
    // Waits for the editor to show `count` zones (after `from`); their rectangles.
    Zones waitForZones(std::size_t from, const std::string& layout, std::size_t count) {
        std::optional<Zones> zones;
        EXPECT_TRUE(rig->waitUntil([&] {
            zones = zonesSince(from, layout);
            return zones && zones->rects.size() == count;
        })) << "the editor never showed "
            << count << " zones; trace:\n"
            << traceSince(from);
        return zones.value_or(Zones{});
    }
    // The root point at the centre of the toolbar's button, from the trace's latest controls line.
    std::optional<std::pair<int, int>> button(const std::string& name) {
        const std::string text = traceSince(0);
        const std::size_t at = text.rfind("zone editor: controls");
        if (at == std::string::npos)
            return std::nullopt;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        const std::regex place(" " + name + R"( \((\d+), (\d+), (\d+), (\d+)\))");
        std::smatch m;
        if (!std::regex_search(line, m, place))
            return std::nullopt;
        return std::pair{kRight.x + std::stoi(m[1]) + std::stoi(m[3]) / 2,
                         kRight.y + std::stoi(m[2]) + std::stoi(m[4]) / 2};
    }
    // The latest controls line of the layout manager; the centre of the named control on it
    // ("monitor RIGHT", "layout \"Manager made\"", "edit") and its rectangle.
    std::optional<RootRect> managerControl(const std::string& name) {
        const std::string text = traceSince(0);
        const std::size_t at = text.rfind("layout manager: controls");
        if (at == std::string::npos)
            return std::nullopt;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        const std::size_t found = line.find(" " + name + " (");
        if (found == std::string::npos)
            return std::nullopt;
        static const std::regex place(R"(\((-?\d+), (-?\d+), (\d+), (\d+)\))");
        std::smatch m;
        const std::string rest = line.substr(found + name.size() + 2);
        if (!std::regex_search(rest, m, place) || m.position(0) != 0)
            return std::nullopt;
        return RootRect{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
    // The stretches of one colour, 6 px or longer, along a row through the middle of a
    // thumbnail: each zone drawn adds its border, its fill and its number. Read from the window
    // itself, as a compositor such as xfwm4's paints the screen elsewhere.
    int stretchesIn(xcb_window_t shownIn, const RootRect& area) {
        const auto origin = rig->clientGeometry(shownIn);
        if (!origin)
            return -1;
        xcb_connection_t* c = rig->connection();
        XcbReply<xcb_get_image_reply_t> image(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, shownIn,
                             static_cast<int16_t>(area.x - origin->x),
                             static_cast<int16_t>(area.y + area.height / 2 - origin->y),
                             static_cast<uint16_t>(area.width), 1, ~0u));
        if (!image)
            return -1;
        const auto* row = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const int length = xcb_get_image_data_length(image.get()) / 4;
        int stretches = 0;
        for (int start = 0, i = 1; i <= length; ++i) {
            if (i < length && (row[i] & 0xffffff) == (row[start] & 0xffffff))
                continue;
            if (i - start >= 6)
                ++stretches;
            start = i;
        }
        return stretches;
    }
    xcb_window_t inputFocus() {
        xcb_connection_t* c = rig->connection();
        XcbReply<xcb_get_input_focus_reply_t> focus(c, xcb_get_input_focus(c));
        return focus ? focus->focus : XCB_NONE;
    }

    // Opens the editor on RIGHT in the running Paneforge and waits until it shows the layout at
    // its full size with the keyboard; where the trace stood before.
    std::size_t openEditor(const std::string& layout, std::size_t zones = 1) {
        const std::size_t from = readAll(traceFile()).size();
        EXPECT_EQ(instanceRequest("edit-layout RIGHT " + layout), "ok\n");
        waitForZones(from, layout, zones);
        EXPECT_TRUE(rig->waitUntil([&] {
            return rig->clientGeometry(inputFocus()) == std::optional(kRight);
        })) << "the editor does not have the keyboard";
        return from;
    }

    void click(int x, int y) {
        ASSERT_EQ(
            rig->run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}),
            0);
    }
    void clickButton(const std::string& name) {
        const auto at = button(name);
        ASSERT_TRUE(at) << "no " << name << " in the trace";
        click(at->first, at->second);
    }
    // Presses at one point, moves in small steps to another and lets go, as a hand does.
    void drag(int fromX, int fromY, int toX, int toY) {
        std::vector<std::string> command{
            "xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
        for (int step = 1; step <= 8; ++step)
            command.insert(command.end(),
                           {"mousemove", std::to_string(fromX + (toX - fromX) * step / 8),
                            std::to_string(fromY + (toY - fromY) * step / 8), "sleep", "0.03"});
        command.insert(command.end(), {"mouseup", "1"});
        ASSERT_EQ(rig->run(command), 0);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> command{"xdotool", "key", "--delay", "30"};
        command.insert(command.end(), names.begin(), names.end());
        ASSERT_EQ(rig->run(command), 0);
    }

    // The layout as layouts.json holds it now, once Save has written it with `zones` zones.
    std::optional<ZoneLayout> stored(const std::string& name, std::size_t zones) {
        std::optional<ZoneLayout> found;
        rig->waitUntil([&] {
            std::ostringstream warnings;
            LayoutStore store(configFolder() / "layouts.json", warnings);
            const ZoneLayout* layout = store.library().find(name);
            if (layout != nullptr && layout->zones().size() == zones)
                found = *layout;
            return found.has_value();
        });
        return found;
    }
    static void expectTwoColumns(const ZoneLayout& layout) {
        ASSERT_EQ(layout.zones().size(), 2u);
        const Rect first = layout.zones()[0];
        const Rect second = layout.zones()[1];
        EXPECT_NEAR(first.x, 0, 0.005);
        EXPECT_NEAR(first.width, 0.30, 0.005);
        EXPECT_NEAR(second.x, 0.30, 0.005);
        EXPECT_NEAR(second.width, 0.70, 0.005);
        for (const Rect& zone : {first, second}) {
            EXPECT_NEAR(zone.y, 0, 1e-9);
            EXPECT_NEAR(zone.height, 1, 1e-9);
        }
    }

    // Assigns the layout to RIGHT (the monitor of the active window) and drags a window there
    // with Shift held into each zone; it must land on the zone exactly.
    void dragAWindowIntoEachZone(const std::string& layout, const ZoneLayout& stored) {
        if (windowManagerUnderTest().rfind("xfwm4", 0) == 0)
            GTEST_SKIP() << kXfwm4SeesOneMonitor;
        window = rig->spawnLogo("400x300+2100+650");
        placeOnRight(window);
        const std::string assigned = rig->capture({PANEFORGE_BINARY, "--layout", layout});
        ASSERT_NE(assigned.find("monitor\tRIGHT\t" + layout), std::string::npos) << assigned;
        const std::size_t from = readAll(traceFile()).size();
        for (const Rect& zone : stored.zones()) {
            ASSERT_TRUE(startDrag());
            ASSERT_EQ(rig->run({"xdotool", "keydown", "shift"}), 0);
            const int x =
                kRight.x + static_cast<int>(std::lround((zone.x + zone.width / 2) * kRight.width));
            moveTo(x, kRight.height / 2);
            // Paneforge reads Shift as the pointer moves: the zones show on a move after the key
            // went down, which a busy machine may deliver late; nudge until they show.
            int nudge = 0;
            EXPECT_TRUE(rig->waitUntil([&] { return preview().has_value(); }, 10s,
                                       [&] {
                                           rig->run({"xdotool", "mousemove",
                                                     std::to_string(x + (++nudge % 2)),
                                                     std::to_string(kRight.height / 2)});
                                       }))
                << "the zones never showed";
            ASSERT_EQ(rig->run({"xdotool", "mouseup", "1", "keyup", "shift"}), 0);
            const int left = static_cast<int>(std::lround(zone.x * kRight.width));
            const int right = static_cast<int>(std::lround(zone.maxX() * kRight.width));
            const RootRect wanted{kRight.x + left, kRight.y, right - left, kRight.height};
            EXPECT_TRUE(rig->waitUntil([&] {
                const auto frame = rig->outerFrame(window);
                return frame && std::abs(frame->x - wanted.x) <= 1 &&
                       std::abs(frame->width - wanted.width) <= 1 &&
                       std::abs(frame->height - wanted.height) <= 1;
            })) << "the window is at "
                << rig->outerFrame(window).value_or(RootRect{}) << ", the zone at " << wanted
                << "; trace:\n"
                << traceSince(from);
        }
    }
    // Brings the window onto RIGHT and makes it active: a manager may place a new window where
    // it likes whatever its geometry asked, so it is moved through the manager
    // (_NET_MOVERESIZE_WINDOW) once mapped, again until it lies there.
    void placeOnRight(xcb_window_t client) {
        const auto onRight = [&] {
            const auto frame = rig->outerFrame(client);
            return frame && frame->x >= kRight.x &&
                   frame->x + frame->width <= kRight.x + kRight.width;
        };
        ASSERT_TRUE(rig->waitUntil([&] { return rig->isViewable(client); })) << "never mapped";
        const std::string id = std::to_string(client);
        ASSERT_TRUE(
            rig->waitUntil(onRight, 10s,
                           [&] {
                               rig->run({"wmctrl", "-i", "-r", id, "-e", "0,2100,650,-1,-1"});
                           }))
            << "the window stays at " << rig->outerFrame(client).value_or(RootRect{});
        ASSERT_TRUE(rig->waitUntil([&] { return rig->activeWindow() == client; }, 10s,
                                   [&] {
                                       rig->run({"xdotool", "windowactivate", "--sync", id});
                                   }))
            << "the window never became active";
        ASSERT_TRUE(onRight()) << "activated, the window moved to "
                               << rig->outerFrame(client).value_or(RootRect{});
    }
    [[nodiscard]] bool startDrag() { return XdotoolDrag::start(*rig, window); }
    std::optional<RootRect> preview() { return XdotoolDrag::preview(*rig); }
    void moveTo(int x, int y) { ASSERT_TRUE(XdotoolDrag::moveTo(*rig, x, y)); }

    xcb_window_t window = 0;
};

TEST_F(ZoneEditorEdits, TheMouseSplitsDragsMergesAndSavesAndAWindowLandsOnEachZone) {
    const std::size_t from = openEditor("Mouse made");
    // A click at a third splits the whole zone there (a third is on the 1/24 grid), one in the
    // right part at two thirds splits that.
    click(kRight.x + 640, 700);
    waitForZones(from, "Mouse made", 2);
    click(kRight.x + 1280, 700);
    Zones zones = waitForZones(from, "Mouse made", 3);
    ASSERT_EQ(zones.rects.size(), 3u);
    EXPECT_EQ(zones.rects[0].width, 640);
    EXPECT_EQ(zones.rects[1].width, 640);

    // The first splitter to 30 %: 576 px, 16 px from the nearest 1/24 line, too far to snap.
    drag(kRight.x + 640, 700, kRight.x + 576, 700);
    ASSERT_TRUE(rig->waitUntil([&] {
        const auto now = zonesSince(from, "Mouse made");
        return now && now->rects.size() == 3 && now->rects[0].width == 576;
    })) << traceSince(from);

    // Across the right two zones, then Merge.
    drag(kRight.x + 900, 900, kRight.x + 1500, 900);
    clickButton("merge");
    zones = waitForZones(from, "Mouse made", 2);
    ASSERT_EQ(zones.rects.size(), 2u);
    EXPECT_EQ(zones.rects[0].width, 576);
    EXPECT_EQ(zones.rects[1].width, 1920 - 576);

    clickButton("save");
    const auto layout = stored("Mouse made", 2);
    ASSERT_TRUE(layout) << readAll(configFolder() / "layouts.json");
    expectTwoColumns(*layout);
    EXPECT_EQ(traceSince(from).find("was not saved"), std::string::npos);
    dragAWindowIntoEachZone("Mouse made", *layout);
    if (managerHoldsShortcuts()) {
        EXPECT_FALSE(shortcutsNotice().empty())
            << "the notice of the taken shortcuts went away before the edits: they did not "
               "happen beside it";
    }
}

TEST_F(ZoneEditorEdits, TheKeyboardAloneMakesTheSameLayout) {
    const std::size_t from = openEditor("Keyboard made");
    // S splits the focused zone in its middle: halves; Tab to the right half and S: quarters
    // there.
    keys({"Tab", "s"});
    waitForZones(from, "Keyboard made", 2);
    keys({"Tab", "s"});
    Zones zones = waitForZones(from, "Keyboard made", 3);
    ASSERT_EQ(zones.rects.size(), 3u);
    EXPECT_EQ(zones.rects[0].width, 960);
    EXPECT_EQ(zones.rects[1].width, 480);

    // Tab past the zones to the first splitter, twenty 1 % steps left: 30 %.
    keys({"Tab", "Tab"});
    std::vector<std::string> left(20, "Left");
    keys(left);
    ASSERT_TRUE(rig->waitUntil([&] {
        const auto now = zonesSince(from, "Keyboard made");
        return now && now->rects.size() == 3 && now->rects[0].width == 576;
    })) << traceSince(from);

    // Back to zone 2, M and Right merge it with zone 3.
    keys({"shift+Tab", "shift+Tab", "m", "Right"});
    zones = waitForZones(from, "Keyboard made", 2);
    ASSERT_EQ(zones.rects.size(), 2u);
    EXPECT_EQ(zones.rects[0].width, 576);

    keys({"ctrl+s"});
    const auto layout = stored("Keyboard made", 2);
    ASSERT_TRUE(layout) << readAll(configFolder() / "layouts.json");
    expectTwoColumns(*layout);
    dragAWindowIntoEachZone("Keyboard made", *layout);
}

// The layout manager's Edit, pressed by real input: the monitor RIGHT picked, then a layout of
// the user's, then Edit opens the editor on RIGHT; its Save redraws the layout's thumbnail.
TEST_F(ZoneEditorEdits, TheManagersEditOpensTheEditorOnTheChosenMonitorAndSaveRedrawsItsThumbnail) {
    const std::string layout = "Manager made";
    const std::string thumbnail = "layout \"" + layout + "\"";
    const std::size_t from = readAll(traceFile()).size();
    ASSERT_EQ(paneforge({"--edit-layouts"}), 0);
    std::string found;
    ASSERT_TRUE(rig->waitUntil([&] {
        found = rig->capture({"xdotool", "search", "--onlyvisible", "--name", "^Zone Layouts$"});
        return !found.empty() && managerControl("monitor RIGHT") && managerControl("edit");
    })) << "no layout manager with its controls; trace:\n"
        << traceSince(from);
    const auto manager = static_cast<xcb_window_t>(std::stoul(found.substr(0, found.find('\n'))));
    // Where the window manager put it: the controls line follows its moves.
    ASSERT_TRUE(rig->waitUntil([&] {
        rig->run({"xdotool", "windowactivate", "--sync", std::to_string(manager)});
        const auto client = rig->clientGeometry(manager);
        const auto edit = managerControl("edit");
        return client && edit && edit->x >= client->x && edit->y >= client->y &&
               edit->y + edit->height <= client->y + client->height;
    })) << "the controls line never matched the window";

    const auto centre = [](const RootRect& r) {
        return std::pair{r.x + r.width / 2, r.y + r.height / 2};
    };
    const auto [monitorX, monitorY] = centre(*managerControl("monitor RIGHT"));
    click(monitorX, monitorY);
    // The user's layouts come after the built-in ones: the wheel scrolls down to it.
    const auto [listX, listY] = centre(managerControl("layouts").value_or(RootRect{}));
    ASSERT_TRUE(rig->waitUntil(
        [&] {
            const auto shown = managerControl(thumbnail);
            return shown && shown->height >= 40;
        },
        10s,
        [&] {
            rig->run({"xdotool", "mousemove", std::to_string(listX), std::to_string(listY), "click",
                      "5"});
        }))
        << "the thumbnail of " << layout << " never came into view";
    const RootRect before = *managerControl(thumbnail);
    click(centre(before).first, centre(before).second);
    ASSERT_TRUE(rig->waitUntil([&] {
        return traceSince(from).find("now has the layout “" + layout + "”") != std::string::npos;
    })) << "the clicks did not give RIGHT the layout; trace:\n"
        << traceSince(from);
    const int oneZone = stretchesIn(manager, *managerControl(thumbnail));
    ASSERT_GT(oneZone, 0);

    const std::size_t editFrom = readAll(traceFile()).size();
    const auto [editX, editY] = centre(*managerControl("edit"));
    click(editX, editY);
    waitForZones(editFrom, layout, 1);
    ASSERT_TRUE(rig->waitUntil([&] {
        return rig->clientGeometry(inputFocus()) == std::optional(kRight);
    })) << "the editor is not on RIGHT with the keyboard";

    click(kRight.x + 640, 700);
    waitForZones(editFrom, layout, 2);
    clickButton("save");
    const auto saved = stored(layout, 2);
    ASSERT_TRUE(saved) << readAll(configFolder() / "layouts.json") << "\ntrace:\n"
                       << traceSince(editFrom);
    EXPECT_NEAR(saved->zones()[0].width, 1.0 / 3, 0.005);

    int drawn = 0;
    EXPECT_TRUE(rig->waitUntil([&] {
        const auto now = managerControl(thumbnail);
        drawn = now ? stretchesIn(manager, *now) : -1;
        return drawn > oneZone;
    })) << "the thumbnail of "
        << layout << " was not redrawn with two zones: " << drawn << " stretches of colour, "
        << oneZone << " before";
    rig->run({"wmctrl", "-c", "Zone Layouts"});
    EXPECT_TRUE(rig->waitUntil([] {
        return rig->capture({"xdotool", "search", "--onlyvisible", "--name", "^Zone Layouts$"})
            .empty();
    }));
}

// The layout renamed or deleted (here in layouts.json, as the layout manager writes it) while the
// editor has it open: Save follows the rename; after a deletion it writes nothing, the editor
// stays open and says why.
TEST_F(ZoneEditorEdits, ASaveFollowsARenameMadeMeanwhileAndRefusesAfterADeletion) {
    struct Meanwhile {
        const char* layout;
        std::function<Expected<Done>(LayoutLibrary&)> change;
        // Where the edit is stored; none: refused.
        std::optional<std::string> savedAs;
    };
    const Meanwhile cases[] = {
        {"Renamed soon",
         [](LayoutLibrary& library) {
             ZoneLayout renamed = *library.find("Renamed soon");
             renamed.setName("Renamed meanwhile");
             return library.replace("Renamed soon", renamed);
         },
         "Renamed meanwhile"},
        {"Deleted soon", [](LayoutLibrary& library) { return library.remove("Deleted soon"); },
         std::nullopt},
    };
    for (const Meanwhile& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::size_t from = openEditor(c.layout, 2);
        {
            std::ostringstream warnings;
            LayoutStore store(configFolder() / "layouts.json", warnings);
            ASSERT_TRUE(store.change(c.change));
        }
        // The right zone split at 3/4 of the frame.
        click(kRight.x + 1440, 700);
        waitForZones(from, c.layout, 3);
        clickButton("save");
        if (c.savedAs) {
            const auto layout = stored(*c.savedAs, 3);
            ASSERT_TRUE(layout) << readAll(configFolder() / "layouts.json");
            EXPECT_NEAR(layout->zones()[1].width, 0.35, 0.005);
            continue;
        }
        ASSERT_TRUE(rig->waitUntil([&] {
            return traceSince(from).find("zone editor: the layout Deleted soon was deleted while "
                                         "it was edited") != std::string::npos;
        })) << traceSince(from);
        EXPECT_NE(traceSince(from).find("was not saved: Not saved: this layout was deleted"),
                  std::string::npos)
            << traceSince(from);
        EXPECT_EQ(rig->clientGeometry(inputFocus()), std::optional(kRight))
            << "the editor closed on a refused Save";
        std::ostringstream warnings;
        LayoutStore store(configFolder() / "layouts.json", warnings);
        EXPECT_EQ(store.library().find("Deleted soon"), nullptr) << "the Save brought it back";
        // Undone, the editor has no changes and Esc closes it without asking.
        keys({"ctrl+z", "Escape"});
        EXPECT_TRUE(rig->waitUntil([&] {
            return rig->clientGeometry(inputFocus()) != std::optional(kRight);
        })) << "the editor stayed open";
    }
}

} // namespace
