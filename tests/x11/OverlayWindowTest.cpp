// The drag preview on a real desktop: it stays out of the window manager's way (no focus, no
// input, no taskbar entry, above the managed windows), blends with a compositor and becomes an
// outline without one, switching when a compositor starts or stops.
#include "RigDesktop.h"
#include "ScreenPixels.h"

#include "logic/zones/ZonePreview.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/overlay/ZonePainter.h"
#include "x11/connection/X11Connection.h"
#include "x11/connection/XcbReply.h"
#include "x11/windows/X11CompositorWatcher.h"

#include <xcb/shape.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace std::chrono_literals;

const Rgb kBlue{133, 196, 255};
constexpr double kAlpha = 64.0 / 255;

RigDesktop* rig = nullptr;
QApplication* application = nullptr;

class OverlayWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        rig = new RigDesktop(RigOptions::withLayout("single"));
        static int argc = 1;
        static char name[] = "overlay-test";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
        delete rig;
        rig = nullptr;
    }

    void SetUp() override {
        auto opened = X11Connection::open(trace);
        ASSERT_TRUE(opened) << opened.error().description;
        connection = std::move(opened.value());
        watcher = std::make_unique<X11CompositorWatcher>(*connection);
        // The single layout: one 1920 x 1080 monitor at the root's origin.
        overlay = std::make_unique<OverlayWindow>(*watcher, [](const Rect& r) {
            return Rect{r.x, 1080 - r.maxY(), r.width, r.height};
        });
    }
    void TearDown() override {
        overlay.reset();
        if (compositor > 0)
            stopCompositor();
    }

    void pump() {
        QCoreApplication::processEvents();
        connection->dispatch();
    }
    bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
        return rig->waitUntil(condition, timeout, [&] { pump(); });
    }
    void startCompositor() {
        compositor = rig->spawn({"xcompmgr"});
        ASSERT_TRUE(pumpUntil([&] { return watcher->isCompositing(); }));
    }
    void stopCompositor() {
        rig->terminate(compositor);
        compositor = 0;
        pumpUntil([&] { return !watcher->isCompositing(); });
    }
    xcb_window_t overlayWindow() const { return static_cast<xcb_window_t>(overlay->winId()); }

    // Root children, bottom to top.
    std::vector<xcb_window_t> stackingOrder() {
        XcbReply<xcb_query_tree_reply_t> tree(rig->connection(),
                                              xcb_query_tree(rig->connection(), rig->root()));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }
    xcb_window_t frameOf(xcb_window_t client) {
        xcb_window_t current = client;
        while (true) {
            XcbReply<xcb_query_tree_reply_t> tree(rig->connection(),
                                                  xcb_query_tree(rig->connection(), current));
            if (!tree || tree->parent == rig->root())
                return current;
            current = tree->parent;
        }
    }
    int shapeRectangles(xcb_window_t window, xcb_shape_kind_t kind) {
        XcbReply<xcb_shape_get_rectangles_reply_t> shape(
            rig->connection(), xcb_shape_get_rectangles(rig->connection(), window, kind));
        return shape ? static_cast<int>(shape->rectangles_len) : -1;
    }

    TraceLog trace;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11CompositorWatcher> watcher;
    std::unique_ptr<OverlayWindow> overlay;
    pid_t compositor = 0;
};

TEST_F(OverlayWindowTest, TakesNoFocusNoInputAndNoTaskbarPlaceButStaysOnTop) {
    const xcb_window_t logo = rig->spawnLogo("400x300+100+100");
    rig->run({"xdotool", "windowactivate", "--sync", std::to_string(logo)});
    ASSERT_TRUE(pumpUntil([&] { return rig->activeWindow() == logo; }));

    overlay->showAt({0, 0, 960, 1080});
    ASSERT_TRUE(pumpUntil([&] { return rig->outerFrame(overlayWindow()).has_value(); }));
    pumpUntil([&] { return false; }, 300ms); // let a window manager react, if it were to

    EXPECT_EQ(rig->outerFrame(overlayWindow()), (RootRect{0, 0, 960, 1080}));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        rig->connection(), xcb_get_window_attributes(rig->connection(), overlayWindow()));
    ASSERT_NE(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->override_redirect) << "the window manager must not manage it";
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    EXPECT_EQ(shapeRectangles(overlayWindow(), XCB_SHAPE_SK_INPUT), 0) << "empty input shape";

    const auto clients = rig->clientList();
    EXPECT_EQ(std::count(clients.begin(), clients.end(), overlayWindow()), 0);
    EXPECT_EQ(rig->activeWindow(), logo) << "showing the preview must not change the focus";

    const auto order = stackingOrder();
    const auto logoAt = std::find(order.begin(), order.end(), frameOf(logo));
    const auto overlayAt = std::find(order.begin(), order.end(), overlayWindow());
    ASSERT_NE(overlayAt, order.end());
    EXPECT_GT(overlayAt, logoAt) << "the preview is above the window being dragged";

    // The pointer over the preview reaches the window beneath it.
    rig->run({"xdotool", "mousemove", "300", "250"});
    XcbReply<xcb_query_pointer_reply_t> pointer(rig->connection(),
                                                xcb_query_pointer(rig->connection(), rig->root()));
    ASSERT_NE(pointer.get(), nullptr);
    EXPECT_EQ(pointer->child, frameOf(logo));

    // Raised again when shown again, after the window manager raised the dragged window.
    rig->run({"xdotool", "windowraise", std::to_string(frameOf(logo))});
    overlay->showAt({0, 540, 960, 540});
    ASSERT_TRUE(pumpUntil([&] {
        const auto now = stackingOrder();
        return std::find(now.begin(), now.end(), overlayWindow()) >
               std::find(now.begin(), now.end(), frameOf(logo));
    }));
    EXPECT_TRUE(pumpUntil([&] {
        return rig->outerFrame(overlayWindow()) == RootRect{0, 0, 960, 540};
    }));

    overlay->close();
    EXPECT_TRUE(pumpUntil([&] {
        XcbReply<xcb_get_window_attributes_reply_t> now(
            rig->connection(), xcb_get_window_attributes(rig->connection(), overlayWindow()));
        return now && now->map_state == XCB_MAP_STATE_UNMAPPED;
    }));
    EXPECT_EQ(rig->activeWindow(), logo);
}

TEST_F(OverlayWindowTest, WithoutACompositorDrawsAnOutlineThatHidesNothing) {
    ASSERT_FALSE(watcher->isCompositing());
    const Rgb background = rootPixel(*rig, 1500, 900);
    overlay->showAt({1000, 100, 800, 600}); // root (1000, 380) to (1800, 980)
    EXPECT_TRUE(overlay->isOutline());
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 1002, 600) == kBlue; }))
        << rootPixel(*rig, 1002, 600);
    EXPECT_EQ(rootPixel(*rig, 1400, 382), kBlue) << "top side";
    EXPECT_EQ(rootPixel(*rig, 1797, 700), kBlue) << "right side";
    EXPECT_EQ(rootPixel(*rig, 1400, 977), kBlue) << "bottom side";
    EXPECT_EQ(rootPixel(*rig, 1500, 900), background) << "the inside shows what is beneath";
    EXPECT_EQ(rootPixel(*rig, 1010, 390), background) << "the outline is six pixels wide";
    EXPECT_GT(shapeRectangles(overlayWindow(), XCB_SHAPE_SK_BOUNDING), 1);
    saveScreenshot(*rig, "overlay-outline-without-compositor");
}

TEST_F(OverlayWindowTest, WithACompositorBlendsAQuarterOfTheBlue) {
    startCompositor();
    const xcb_window_t logo = rig->spawnLogo("400x300+1200+300");
    (void)logo;
    // xcompmgr paints the root grey where nothing else is.
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 100, 100).red > 0; }));
    const Rgb grey = rootPixel(*rig, 100, 100);
    overlay->showAt({0, 0, 1920, 1080});
    EXPECT_FALSE(overlay->isOutline());
    const Rgb expected = blend(kBlue, kAlpha, grey);
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 100, 100).near(expected); }))
        << rootPixel(*rig, 100, 100) << " expected " << expected << " over " << grey;
    saveScreenshot(*rig, "overlay-fill-with-compositor");
}

TEST_F(OverlayWindowTest, SwitchesBetweenFillAndOutlineAsACompositorComesAndGoes) {
    overlay->showAt({0, 0, 960, 1080});
    ASSERT_TRUE(overlay->isOutline());
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 2, 500) == kBlue; }));

    startCompositor();
    EXPECT_TRUE(pumpUntil([&] { return !overlay->isOutline(); }));
    EXPECT_EQ(shapeRectangles(overlayWindow(), XCB_SHAPE_SK_BOUNDING), 1) << "unshaped again";
    // A corner no window covers shows the compositor's grey background, once it has painted.
    Rgb grey;
    EXPECT_TRUE(pumpUntil([&] {
        grey = rootPixel(*rig, 1910, 1070);
        return grey.red > 0 && rootPixel(*rig, 480, 540).near(blend(kBlue, kAlpha, grey));
    })) << rootPixel(*rig, 480, 540)
        << " over " << grey;

    stopCompositor();
    EXPECT_TRUE(pumpUntil([&] { return overlay->isOutline(); }));
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 2, 500) == kBlue; }));
}

// Three columns of 640 on the monitor (screen space, y up), the middle one lit.
ZonePreview threeColumnsMiddleLit() {
    ZonePreview preview;
    for (int i = 0; i < 3; ++i)
        preview.zones.push_back({{640.0 * i, 0, 640, 1080}, i + 1, i == 1});
    preview.drop = preview.zones[1].frame;
    return preview;
}

TEST_F(OverlayWindowTest, ZonesWithoutACompositorAreEdgesAndNumbersOverAVisibleDesktop) {
    ASSERT_FALSE(watcher->isCompositing());
    const Rgb background = rootPixel(*rig, 300, 300);
    overlay->showZones(threeColumnsMiddleLit());
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 642, 300) == kBlue; }))
        << rootPixel(*rig, 642, 300);
    EXPECT_EQ(rig->outerFrame(overlayWindow()), (RootRect{0, 0, 1920, 1080}));
    EXPECT_EQ(rootPixel(*rig, 1277, 300), kBlue) << "the lit zone's right edge";
    EXPECT_NE(rootPixel(*rig, 1, 300), background) << "an unlit zone's edge shows";
    EXPECT_NE(rootPixel(*rig, 1, 300), kBlue) << "in another colour than the lit one";
    EXPECT_EQ(rootPixel(*rig, 300, 300), background) << "inside a zone, the desktop shows";
    EXPECT_EQ(rootPixel(*rig, 900, 300), background) << "inside the lit zone too";
    // The numbers, large and centred: some pixels around each zone's centre are drawn.
    const auto drawnNear = [&](int cx, int cy) {
        for (int dx = -40; dx <= 40; dx += 4)
            for (int dy = -60; dy <= 60; dy += 4)
                if (rootPixel(*rig, cx + dx, cy + dy) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnNear(320, 540)) << "zone 1's number";
    EXPECT_TRUE(drawnNear(1600, 540)) << "zone 3's number";
    EXPECT_EQ(overlay->shownZones().size(), 3u);

    // The drag goes on into zone 3: the light follows, zone 2 is drawn as an unlit zone again.
    ZonePreview next = threeColumnsMiddleLit();
    next.zones[1].lit = false;
    next.zones[2].lit = true;
    overlay->showZones(next);
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 1282, 300) == kBlue; }))
        << rootPixel(*rig, 1282, 300);
    EXPECT_EQ(rootPixel(*rig, 1917, 300), kBlue) << "zone 3's right edge";
    EXPECT_EQ(rootPixel(*rig, 643, 300), rootPixel(*rig, 3, 300)) << "zone 2's edge is unlit";
    EXPECT_NE(rootPixel(*rig, 643, 300), kBlue);
    EXPECT_EQ(rootPixel(*rig, 900, 300), background);

    // Back to a target's frame: the zones are gone.
    overlay->showAt({1000, 100, 800, 600});
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 642, 300) == background; }));
    EXPECT_TRUE(overlay->shownZones().empty());
}

TEST_F(OverlayWindowTest, ZonesWithACompositorVeilEveryZoneAndBlendTheLitOneInBlue) {
    startCompositor();
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 100, 100).red > 0; }));
    const Rgb grey = rootPixel(*rig, 900, 200);
    overlay->showZones(threeColumnsMiddleLit());
    const Rgb expected = blend(kBlue, kAlpha, grey);
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 900, 200).near(expected); }))
        << rootPixel(*rig, 900, 200) << " expected " << expected << " over " << grey;
    const Rgb unlit = rootPixel(*rig, 300, 200);
    EXPECT_NE(unlit, grey) << "an unlit zone is veiled";
    EXPECT_FALSE(unlit.near(expected)) << "and not in the lit zone's colour";
}

// The whole root as the X server shows it, one 0xRRGGBB value a pixel (32 bits per pixel).
std::vector<std::uint32_t> rootImage() {
    xcb_connection_t* c = rig->connection();
    XcbReply<xcb_get_image_reply_t> image(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rig->root(), 0, 0, 1920, 1080, ~0u));
    if (!image || xcb_get_image_data_length(image.get()) < 1920 * 1080 * 4)
        return {};
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> pixels(data, data + 1920 * 1080);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xffffff;
    return pixels;
}

// What a compositor shows for the zones of PREVIEW over BACKGROUND: the zones painted as they
// look, independently of how the preview's windows divide the work, blended over it.
std::vector<std::uint32_t> expectedImage(const ZonePreview& preview,
                                         const std::vector<std::uint32_t>& background) {
    std::vector<ZonePainter::Zone> zones;
    std::vector<ZonePainter::NumberImage> numbers;
    for (const ZonePreview::Zone& zone : preview.zones) {
        // Native y runs down; the zones span the monitor's height, as in the tests here.
        const Rect& f = zone.frame;
        zones.push_back({QRect(static_cast<int>(f.x), static_cast<int>(1080 - f.maxY()),
                               static_cast<int>(f.width), static_cast<int>(f.height)),
                         zone.number, zone.lit});
        numbers.push_back(ZonePainter::numberImage(ZonePainter::numberPath(zones.back()), 1));
    }
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    ZonePainter::paint(painter, zones, numbers, QRegion(0, 0, 1920, 1080), false);
    painter.end();
    std::vector<std::uint32_t> expected(background.size());
    for (int y = 0; y < 1080; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < 1920; ++x) {
            const QRgb over = line[x];
            const std::uint32_t under = background[y * 1920 + x];
            const int alpha = qAlpha(over);
            const auto channel = [&](int premultiplied, int shift) {
                const int below = static_cast<int>((under >> shift) & 0xff);
                return static_cast<std::uint32_t>(premultiplied + below * (255 - alpha) / 255)
                       << shift;
            };
            expected[y * 1920 + x] =
                channel(qRed(over), 16) | channel(qGreen(over), 8) | channel(qBlue(over), 0);
        }
    }
    return expected;
}

// How many pixels differ by more than the compositor's rounding, and where the first one is.
struct ImageDifference {
    int pixels = 0;
    int firstX = -1, firstY = -1;
    std::uint32_t shown = 0, expected = 0;
};
ImageDifference differenceOf(const std::vector<std::uint32_t>& shown,
                             const std::vector<std::uint32_t>& expected) {
    ImageDifference difference;
    if (shown.size() != expected.size())
        return {static_cast<int>(expected.size())};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(static_cast<int>((shown[i] >> shift) & 0xff) -
                                    static_cast<int>((expected[i] >> shift) & 0xff)) <= 3;
        if (near)
            continue;
        if (difference.pixels++ == 0) {
            difference.firstX = static_cast<int>(i % 1920);
            difference.firstY = static_cast<int>(i / 1920);
            difference.shown = shown[i];
            difference.expected = expected[i];
        }
    }
    return difference;
}

// The light going from zone to zone, on its own and in spans, and off: whatever has been lit
// before, the desktop shows exactly the zones of the latest preview.
TEST_F(OverlayWindowTest, WithACompositorEveryPixelFollowsTheLightFromZoneToZone) {
    startCompositor();
    ASSERT_TRUE(pumpUntil([&] { return rootPixel(*rig, 100, 100).red > 0; }));
    pumpUntil([&] { return false; }, 200ms); // the compositor's first full paint
    const std::vector<std::uint32_t> background = rootImage();
    ASSERT_FALSE(background.empty());
    const std::vector<std::vector<int>> litSteps = {{2}, {3}, {2}, {1, 2}, {1}, {}, {3}, {1}};
    for (const std::vector<int>& lit : litSteps) {
        ZonePreview preview = threeColumnsMiddleLit();
        for (ZonePreview::Zone& zone : preview.zones)
            zone.lit = std::find(lit.begin(), lit.end(), zone.number) != lit.end();
        overlay->showZones(preview);
        const std::vector<std::uint32_t> expected = expectedImage(preview, background);
        ImageDifference difference;
        const bool matches = pumpUntil([&] {
            difference = differenceOf(rootImage(), expected);
            return difference.pixels == 0;
        });
        std::string litText;
        for (int number : lit)
            litText += std::to_string(number) + " ";
        EXPECT_TRUE(matches) << "lit: " << litText << difference.pixels
                             << " pixels differ, the first at " << difference.firstX << ","
                             << difference.firstY << ": " << std::hex << difference.shown
                             << " instead of " << difference.expected;
    }
    saveScreenshot(*rig, "overlay-zones-with-compositor");

    // The compositor stops with zone 1 lit: the preview is the outline of every zone, the lit
    // one in blue, and nothing else of it covers the desktop.
    stopCompositor();
    EXPECT_TRUE(pumpUntil([&] { return overlay->isOutline(); }));
    const Rgb desktop = rootPixel(*rig, 900, 300);
    EXPECT_TRUE(pumpUntil([&] { return rootPixel(*rig, 2, 300) == kBlue; }))
        << rootPixel(*rig, 2, 300);
    EXPECT_EQ(rootPixel(*rig, 300, 300), desktop) << "inside the lit zone, the desktop shows";
    EXPECT_NE(rootPixel(*rig, 642, 300), kBlue) << "zone 2's edge is unlit";
}

} // namespace
