// The zone editor on a real desktop with two monitors and a panel on the second: it covers the
// monitor it is opened for (read back from the X server), draws the zones in the visible frame,
// takes real clicks and keys, saves through its callback and closes on Esc and Cancel.
#include "LiveWindowSystem.h"
#include "RigDesktop.h"
#include "ScreenPixels.h"
#include "StandaloneUiContext.h"

#include "logic/zones/LayoutStore.h"
#include "ui/zoneeditor/ZoneEditorWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// The side layout: LEFT 1920x1080+0+0 (primary), RIGHT 1920x1080+1920+0, a 40-px panel at the
// bottom of RIGHT.
const RootRect kRight{1920, 0, 1920, 1080};
constexpr int kPanelHeight = 40;
const Rgb kWhite{255, 255, 255};

RigDesktop* rig = nullptr;
QApplication* application = nullptr;

std::string windowManager() {
    const char* chosen = std::getenv("PANEFORGE_RIG_WINDOW_MANAGER");
    return chosen != nullptr && *chosen != '\0' ? chosen : "openbox";
}

ZoneLayout threeColumns() {
    return ZoneLayout::grid("Three columns", {{1.0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {{0, 1, 2}}})
        .value();
}

class ZoneEditorWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RigOptions options = RigOptions::withLayout("side");
        options.windowManager = windowManager();
        options.panels = {"RIGHT:bottom:" + std::to_string(kPanelHeight)};
        rig = new RigDesktop(options);
        static int argc = 1;
        static char name[] = "zone-editor-test";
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
        live = std::make_unique<LiveWindowSystem>(*rig);
        parts = std::make_unique<StandaloneUiContext>(*live);
        // The panel's strut reaches the adapter after its property event.
        ASSERT_TRUE(pumpUntil([&] {
            auto area = monitorArea(right());
            return area && area->visibleFrame.height == kRight.height - kPanelHeight;
        })) << "the panel's strut never showed in the visible frame";
    }
    void TearDown() override {
        if (editor)
            editor->close();
        pumpUntil([&] { return editor.isNull(); });
    }

    std::optional<MonitorArea> monitorArea(const MonitorIdentity& monitor) {
        return parts->monitorArea(monitor);
    }
    MonitorIdentity right() { return {"RIGHT", {}, {}, {}}; }
    UiContext context() { return parts->context(); }

    void pump() {
        QCoreApplication::processEvents();
        live->pump();
    }
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = 10s) {
        return rig->waitUntil(condition, timeout, [&] { pump(); });
    }

    // Opens the editor for RIGHT and waits until the window manager has it full screen there.
    void openOnRight(ZoneLayout layout = threeColumns()) {
        uiContext = std::make_unique<UiContext>(context());
        editor = ZoneEditorWindow::open(*uiContext, std::move(layout), right(),
                                        [&](ZoneLayout saved) -> Expected<Done> {
                                            if (refusal)
                                                return Error{*refusal};
                                            this->saved.push_back(saved);
                                            return Done{};
                                        });
        ASSERT_TRUE(editor);
        ASSERT_TRUE(pumpUntil([&] {
            return editor && rig->clientGeometry(editor->winId()) == std::optional(kRight) &&
                   rig->isViewable(editor->winId());
        })) << "the editor is at "
            << (editor ? rig->clientGeometry(editor->winId()).value_or(RootRect{}) : RootRect{});
    }

    void clickAt(QPoint global) {
        rig->run({"xdotool", "mousemove", std::to_string(global.x()), std::to_string(global.y()),
                  "click", "1"});
    }
    // Pressed, moved a little and let go inside one zone: selects it (a click would split it).
    void selectByDragAt(QPoint global) {
        rig->run({"xdotool", "mousemove", std::to_string(global.x()), std::to_string(global.y()),
                  "mousedown", "1", "mousemove", std::to_string(global.x() + 40),
                  std::to_string(global.y()), "sleep", "0.03", "mousemove",
                  std::to_string(global.x() + 60), std::to_string(global.y()), "mouseup", "1"});
    }
    void clickOn(const char* buttonName) {
        auto* button = editor->findChild<QPushButton*>(QString::fromLatin1(buttonName));
        ASSERT_NE(button, nullptr) << buttonName;
        clickAt(button->mapToGlobal(button->rect().center()));
    }
    xcb_window_t inputFocus() {
        xcb_connection_t* c = rig->connection();
        XcbReply<xcb_get_input_focus_reply_t> focus(c, xcb_get_input_focus(c));
        return focus ? focus->focus : XCB_NONE;
    }
    // What the editor shows at a root point of RIGHT. A compositor such as xfwm4's paints into
    // its overlay window, not the root, so there the editor's own contents are read (where it
    // lies is checked against the server's geometry apart).
    Rgb shownPixel(int x, int y) {
        if (!rig->compositing())
            return rootPixel(*rig, x, y);
        xcb_connection_t* c = rig->connection();
        XcbReply<xcb_get_image_reply_t> image(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, editor->winId(),
                             static_cast<int16_t>(x - kRight.x), static_cast<int16_t>(y - kRight.y),
                             1, 1, ~0u));
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return {-1, -1, -1};
        const std::uint8_t* data = xcb_get_image_data(image.get());
        return {data[2], data[1], data[0]};
    }
    QString buttonText(const char* buttonName) {
        auto* button = editor->findChild<QPushButton*>(QString::fromLatin1(buttonName));
        return button != nullptr ? button->text() : QString();
    }
    QString measures(const char* labelName) {
        auto* label = editor->findChild<QLabel*>(QString::fromLatin1(labelName));
        return label != nullptr ? label->text() : QString();
    }

    std::unique_ptr<LiveWindowSystem> live;
    std::unique_ptr<StandaloneUiContext> parts;
    std::unique_ptr<UiContext> uiContext;
    QPointer<ZoneEditorWindow> editor;
    std::vector<ZoneLayout> saved;
    // Set: the store refuses the Save with this reason.
    std::optional<std::string> refusal;
};

TEST_F(ZoneEditorWindowTest, CoversTheChosenMonitorAndDrawsTheZonesInItsVisibleFrame) {
    openOnRight();
    EXPECT_EQ(editor->monitorScreen()->name(), QStringLiteral("RIGHT"));

    // Each column a third of the visible frame: the panel's 40 px at the bottom hold no zone.
    ZoneCanvas& canvas = editor->canvas();
    ASSERT_EQ(canvas.zones().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QRect zone = canvas.zoneRect(i);
        const QPoint topLeft = canvas.mapToGlobal(zone.topLeft());
        EXPECT_EQ(topLeft, QPoint(kRight.x + 640 * static_cast<int>(i), 0)) << "zone " << i + 1;
        EXPECT_EQ(zone.size(), QSize(640, kRight.height - kPanelHeight)) << "zone " << i + 1;
    }

    // On the screen: the splitters white, the panel's strip grey, and LEFT left alone.
    ASSERT_TRUE(pumpUntil([&] {
        const Rgb splitter = shownPixel(kRight.x + 640, 700);
        return splitter.near({255, 255, 255}, 8);
    })) << "splitter pixel "
        << shownPixel(kRight.x + 640, 700);
    const Rgb panel = shownPixel(kRight.x + 300, kRight.height - kPanelHeight / 2);
    EXPECT_NEAR(panel.red, panel.green, 6) << panel;
    EXPECT_NEAR(panel.green, panel.blue, 6) << panel;
    for (int column = 0; column < 3; ++column) {
        const Rgb zone = shownPixel(kRight.x + 640 * column + 100, 700);
        EXPECT_GT(zone.blue, zone.red + 20)
            << "zone " << column + 1 << " is drawn bluish: " << zone;
        EXPECT_LT(zone.red, 200) << "zone " << column + 1 << ": " << zone;
    }
    if (!rig->compositing()) {
        EXPECT_FALSE(rootPixel(*rig, 640, 700).near({255, 255, 255}, 8)) << "LEFT has no editor";
    }
    saveScreenshot(*rig, "zone-editor-" + windowManager());
}

// A zone spanning both rows on the left, two on the right: the line between the rows is drawn
// on the right only, and the zone on the left is drawn whole.
TEST_F(ZoneEditorWindowTest, SplittersAreDrawnOnlyWhereNeighbouringZonesMeet) {
    openOnRight(ZoneLayout::grid("Tall left", {{0.5, 0.5}, {0.5, 0.5}, {{0, 1}, {0, 2}}}).value());
    const int middle = (kRight.height - kPanelHeight) / 2;
    ASSERT_TRUE(pumpUntil([&] { return shownPixel(kRight.x + 960, 300).near(kWhite, 8); }))
        << shownPixel(kRight.x + 960, 300);
    EXPECT_TRUE(shownPixel(kRight.x + 960, 800).near(kWhite, 8)) << "the column line, lower half";
    EXPECT_TRUE(shownPixel(kRight.x + 1440, middle).near(kWhite, 8)) << "the row line, right";
    EXPECT_FALSE(shownPixel(kRight.x + 300, middle).near(kWhite, 8)) << "no row line in zone 1";
    EXPECT_EQ(editor->canvas().zoneRect(0).size(), QSize(960, kRight.height - kPanelHeight));
}

TEST_F(ZoneEditorWindowTest, ADragInsideAZoneSelectsItAndThePanelShowsItInPercentAndPixels) {
    openOnRight();
    EXPECT_EQ(measures("measuresTitle"),
              QStringLiteral("Click a zone to see its position and size."));
    selectByDragAt(QPoint(kRight.x + 640 + 200, 800));
    ASSERT_TRUE(
        pumpUntil([&] { return editor->canvas().selected() == std::optional<std::size_t>(1); }));
    EXPECT_EQ(measures("measuresTitle"), QStringLiteral("Zone 2"));
    EXPECT_EQ(measures("measuresPercent"),
              QStringLiteral("Position 33.3 %, 0.0 % · Size 33.3 % × 100.0 %"));
    EXPECT_EQ(measures("measuresPixels"),
              QStringLiteral("Position 640, 0 px · Size 640 × 1040 px"));
}

// Every text of the toolbar and the panel comes from the language's own table: a missing key
// would show the key itself, or the English text. Shown mid-edit: zone 2 just split by a click,
// the new splitter pressed and so focused.
TEST_F(ZoneEditorWindowTest, TheToolbarAndThePanelSpeakEachLanguage) {
    for (const std::string language : {"en", "zh_CN", "de"}) {
        parts = std::make_unique<StandaloneUiContext>(*live, language);
        openOnRight();
        // 900 px: clear of the 1/24 lines' pull, so the line stays where the click was.
        clickAt(QPoint(kRight.x + 900, 800));
        ASSERT_TRUE(pumpUntil([&] { return editor->canvas().zones().size() == 4; }));
        clickAt(QPoint(kRight.x + 900, 500));
        ASSERT_TRUE(pumpUntil(
            [&] { return editor->session().focus().kind == EditorFocus::Kind::splitter; }));
        const QString title = measures("measuresTitle");
        for (const QString& shown : {title, measures("measuresPercent"), measures("measuresPixels"),
                                     buttonText("save"), buttonText("merge")}) {
            EXPECT_FALSE(shown.contains(QStringLiteral("ZoneEditor."))) << language;
            EXPECT_FALSE(shown.isEmpty()) << language;
        }
        if (language != "en") {
            EXPECT_NE(measures("measuresPercent"),
                      QStringLiteral("Position 33.3 %, 0.0 % · Size 16.7 % × 100.0 %"))
                << language;
            EXPECT_NE(buttonText("save"), QStringLiteral("Save")) << language;
            EXPECT_NE(buttonText("merge"), QStringLiteral("Merge")) << language;
        }
        EXPECT_TRUE(title.contains(QLatin1Char('2'))) << language << ": " << title.toStdString();
        // Painted before the picture is taken: the focused splitter is drawn orange.
        pumpUntil([&] {
            const Rgb focused = shownPixel(kRight.x + 900, 300);
            return focused.red > 200 && focused.blue < 80;
        });
        saveScreenshot(*rig, "zone-editor-" + language + "-" + windowManager());
        editor->setConfirmDiscard([](const QString&) { return true; });
        editor->close();
        ASSERT_TRUE(pumpUntil([&] { return editor.isNull(); }));
    }
}

TEST_F(ZoneEditorWindowTest, SaveHandsTheLayoutToTheStoreAndCloses) {
    LayoutStore store(parts->folder.path() / "layouts.json", parts->warnings);
    openOnRight();
    clickOn("save");
    ASSERT_TRUE(pumpUntil([&] { return editor.isNull(); })) << "Save did not close the editor";
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_TRUE(store.change([&](LayoutLibrary& library) { return library.add(saved[0]); }));

    LayoutStore reread(parts->folder.path() / "layouts.json", parts->warnings);
    const auto& layouts = reread.library().userLayouts();
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0], threeColumns());
}

TEST_F(ZoneEditorWindowTest, EscAndCancelCloseWithoutSaving) {
    for (const std::string way : {"Escape", "cancel"}) {
        openOnRight();
        if (way == "Escape") {
            // The key goes where the window manager put the focus: the editor must have it.
            ASSERT_TRUE(pumpUntil([&] { return inputFocus() == editor->winId(); }))
                << "the editor does not have the keyboard";
            rig->run({"xdotool", "key", "Escape"});
        } else {
            clickOn("cancel");
        }
        EXPECT_TRUE(pumpUntil([&] { return editor.isNull(); })) << way << " did not close it";
        EXPECT_TRUE(saved.empty()) << way;
    }
}

// With changes, Esc asks first: No keeps the editor and the changes, Yes drops them unsaved; Undo
// back to the start asks nothing.
TEST_F(ZoneEditorWindowTest, EscAsksBeforeDroppingChangesAndOnlyThen) {
    openOnRight();
    std::vector<QString> asked;
    bool answer = false;
    editor->setConfirmDiscard([&](const QString& question) {
        asked.push_back(question);
        return answer;
    });
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == editor->winId(); }));
    clickAt(QPoint(kRight.x + 300, 800));
    ASSERT_TRUE(pumpUntil([&] { return editor->canvas().zones().size() == 4; }));
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("undo"))->isEnabled());

    rig->run({"xdotool", "key", "Escape"});
    ASSERT_TRUE(pumpUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0], QStringLiteral("Discard the changes to this layout?"));
    pump();
    ASSERT_FALSE(editor.isNull()) << "No closed the editor";
    EXPECT_EQ(editor->canvas().zones().size(), 4u);

    // Undone to the start: nothing to lose, nothing asked.
    clickOn("undo");
    ASSERT_TRUE(pumpUntil([&] { return editor->canvas().zones().size() == 3; }));
    EXPECT_FALSE(editor->findChild<QPushButton*>(QStringLiteral("undo"))->isEnabled());
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("redo"))->isEnabled());
    clickOn("redo");
    ASSERT_TRUE(pumpUntil([&] { return editor->canvas().zones().size() == 4; }));

    answer = true;
    rig->run({"xdotool", "key", "Escape"});
    EXPECT_TRUE(pumpUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(saved.empty());
}

// A refused edit changes nothing and says why in the toolbar, in the editor's language.
TEST_F(ZoneEditorWindowTest, ARefusedEditSaysWhyInTheStatusLine) {
    openOnRight();
    auto* status = editor->findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    // One zone selected is too few to merge.
    selectByDragAt(QPoint(kRight.x + 100, 800));
    ASSERT_TRUE(pumpUntil([&] { return editor->canvas().selected().has_value(); }));
    clickOn("merge");
    ASSERT_TRUE(pumpUntil([&] { return !status->text().isEmpty(); }));
    EXPECT_EQ(status->text(), QStringLiteral("Select at least two zones to merge."));
    EXPECT_EQ(editor->canvas().zones().size(), 3u);
    EXPECT_FALSE(editor->session().hasChanges());
}

TEST_F(ZoneEditorWindowTest, APressOnTheEditorTakesTheKeyboardBackFromAnotherWindow) {
    const xcb_window_t logo = rig->spawnLogo("300x200+200+200");
    openOnRight();
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == editor->winId(); }));
    // Another window takes the focus (as after a click on it, where the window manager moves
    // it: icewm does not when it still takes that window for the focused one).
    rig->run({"xdotool", "windowfocus", std::to_string(logo)});
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == logo; }));
    clickAt(QPoint(kRight.x + 100, 900));
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == editor->winId(); }))
        << "focus is on " << inputFocus();
    rig->run({"xdotool", "key", "Escape"});
    EXPECT_TRUE(pumpUntil([&] { return editor.isNull(); }));
    rig->terminateClients();
}

TEST_F(ZoneEditorWindowTest, FindsTheMonitorByItsFrameWhereQtNamesItOtherwise) {
    uiContext = std::make_unique<UiContext>(context());
    uiContext->monitorArea = [this](const MonitorIdentity&) { return monitorArea(right()); };
    editor = ZoneEditorWindow::open(*uiContext, threeColumns(), {"HDMI-A-7", {}, {}, {}}, {});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->monitorScreen()->name(), QStringLiteral("RIGHT"));
    EXPECT_NE(parts->traceLines.str().find("no screen is named HDMI-A-7; RIGHT covers"),
              std::string::npos)
        << parts->traceLines.str();
    EXPECT_TRUE(pumpUntil(
        [&] { return editor && rig->clientGeometry(editor->winId()) == std::optional(kRight); }));
}

TEST_F(ZoneEditorWindowTest, AMonitorThatIsNotThereOpensNothingAndSaysSo) {
    uiContext = std::make_unique<UiContext>(context());
    EXPECT_EQ(ZoneEditorWindow::open(*uiContext, threeColumns(), {"DP-9", {}, {}, {}}, {}),
              nullptr);
    EXPECT_NE(parts->traceLines.str().find("no screen shows the monitor DP-9"), std::string::npos)
        << parts->traceLines.str();
}

// The layout was deleted or renamed away meanwhile: the store refuses, and the editor stays with
// the edit and the reason in view instead of closing as if saved.
TEST_F(ZoneEditorWindowTest, ASaveTheStoreRefusesKeepsTheEditorOpenAndSaysWhy) {
    refusal = "Not saved: this layout was deleted while it was being edited.";
    openOnRight();
    clickOn("save");
    EXPECT_TRUE(pumpUntil([&] {
        return editor && measures("status") == QString::fromStdString(*refusal);
    })) << "the status reads "
        << (editor ? measures("status").toStdString() : "(closed)");
    ASSERT_TRUE(editor) << "the editor closed on a refused Save";
    EXPECT_TRUE(saved.empty());
    EXPECT_NE(parts->traceLines.str().find("was not saved: " + *refusal), std::string::npos)
        << parts->traceLines.str();

    refusal.reset();
    clickOn("save");
    ASSERT_TRUE(pumpUntil([&] { return editor.isNull(); })) << "Save did not close the editor";
    EXPECT_EQ(saved.size(), 1u);
}

// Last: it takes RIGHT away (and gives it back for nothing after it). The editor closes without
// asking, or with its question to drop the changes open, nothing is saved, and the trace says why.
TEST_F(ZoneEditorWindowTest, ItsMonitorUnpluggedClosesItWithNothingSaved) {
    for (const bool asking : {false, true}) {
        SCOPED_TRACE(asking ? "while it asks whether to drop the changes" : "while editing");
        ASSERT_TRUE(pumpUntil([&] {
            return QGuiApplication::screens().size() == 2 && monitorArea(right()).has_value();
        })) << "RIGHT never came back";
        openOnRight();
        const std::size_t traced = parts->traceLines.str().size();
        clickAt({kRight.x + 320, 300});
        ASSERT_TRUE(pumpUntil([&] { return editor && editor->session().zones().size() == 4; }))
            << "the click did not split a zone";
        QTimer unplug;
        if (asking) {
            // Esc asks in a loop of its own: RIGHT goes away from inside it, once it shows.
            QObject::connect(&unplug, &QTimer::timeout, [&] {
                auto* question = editor ? editor->findChild<QMessageBox*>() : nullptr;
                if (question == nullptr || !question->isVisible())
                    return;
                unplug.stop();
                rig->setLayout("single");
            });
            unplug.start(20);
            ASSERT_TRUE(pumpUntil([&] { return inputFocus() == editor->winId(); }));
            rig->run({"xdotool", "key", "Escape"});
        } else {
            editor->setConfirmDiscard([](const QString&) {
                ADD_FAILURE() << "a monitor going away asked the discard question";
                return false;
            });
            rig->setLayout("single");
        }
        EXPECT_TRUE(pumpUntil([&] { return editor.isNull(); }))
            << "the editor stayed open without its monitor";
        EXPECT_TRUE(saved.empty());
        EXPECT_NE(parts->traceLines.str().find(
                      "the monitor RIGHT went away; the editor is closed and Three columns is "
                      "left as it was, its changes dropped",
                      traced),
                  std::string::npos)
            << parts->traceLines.str().substr(traced);
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox*>(window) && window->isVisible())
                << "the question stayed";
        rig->setLayout("side");
    }
}

} // namespace
