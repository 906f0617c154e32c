// Paneforge's own windows: the locKey loader, the centred text cell, the about, guide and
// introduction windows, and the relaunch through the shell.
#include "UiFixture.h"
#include "ui/adapters/QtProcessLauncher.h"
#include "ui/adapters/QtSingleInstance.h"
#include "ui/adapters/QtTranslationFiles.h"
#include "ui/windows/AboutViewController.h"
#include "ui/windows/HelpWindowAuthorizationController.h"
#include "ui/windows/HelpWindowIntroductionController.h"
#include "ui/windows/LocKey.h"
#include "ui/windows/VerticalAlignTextFieldCell.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

Localizer smallLocalizer() {
    StringTable table;
    table.insert("K.Label", "label text");
    table.insert("K.Edit", "edit text");
    table.insert("K.Button", "button text");
    table.insert("K.Action", "action text");
    table.insert("K.Menu", "menu title");
    table.insert("K.Header", "header text");
    table.insert("K.Tab", "tab text");
    table.insert("K.Title", "window title");
    return Localizer("en", table);
}

} // namespace

TEST(LocKey, EachKindOfControlTakesItsTextAndTheKeyIsNotKept) {
    QWidget root;
    root.setProperty(LocKey::kPropertyName, "K.Title");
    auto* label = new QLabel(&root);
    label->setProperty(LocKey::kPropertyName, "K.Label");
    auto* edit = new QLineEdit(&root);
    edit->setProperty(LocKey::kPropertyName, "K.Edit");
    auto* button = new QPushButton(&root);
    button->setProperty(LocKey::kPropertyName, "K.Button");
    auto* action = new QAction(&root);
    action->setProperty(LocKey::kPropertyName, "K.Action");
    auto* menu = new QMenu(&root);
    menu->setProperty(LocKey::kPropertyName, "K.Menu");
    auto* table = new QTableWidget(1, 1, &root);
    auto* header = new QTableWidgetItem;
    header->setWhatsThis("K.Header");
    table->setHorizontalHeaderItem(0, header);
    auto* tabs = new QTabWidget(&root);
    auto* page = new QWidget;
    tabs->addTab(page, "unset");
    page->setProperty(LocKey::kPropertyName, "K.Tab");
    auto* missing = new QLabel(&root);
    missing->setProperty(LocKey::kPropertyName, "K.Missing");
    auto* empty = new QLabel("before", &root);
    empty->setProperty(LocKey::kPropertyName, "");

    LocKey::applyTo(&root, smallLocalizer());

    EXPECT_EQ(root.windowTitle(), "window title");
    EXPECT_EQ(label->text(), "label text");
    EXPECT_EQ(edit->text(), "edit text");
    EXPECT_EQ(button->text(), "button text");
    EXPECT_EQ(action->text(), "action text");
    EXPECT_EQ(menu->title(), "menu title");
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "header text");
    EXPECT_EQ(tabs->tabText(0), "tab text");
    EXPECT_EQ(missing->text(), "K.Missing");
    EXPECT_EQ(empty->text(), "");
    for (QObject* object : std::initializer_list<QObject*>{&root, label, action, page, missing})
        EXPECT_FALSE(object->property(LocKey::kPropertyName).isValid());
}

TEST(VerticalAlignTextFieldCell, SingleLineSitsInTheMiddleOfATallField) {
    VerticalAlignTextFieldCell cell("Left Half");
    cell.resize(200, 60);
    const QRectF text = cell.textRect();
    const double above = text.top() - cell.contentsRect().top();
    const double below = cell.contentsRect().bottom() + 1 - text.bottom();
    EXPECT_NEAR(above, below, 0.5);
    EXPECT_EQ(text.height(), cell.fontMetrics().height());
    // The cell draws without falling back to the plain label.
    EXPECT_FALSE(cell.grab().isNull());
}

class Windows : public UiFixture {};

TEST_F(Windows, AboutShowsNameVersionAndNoteAndHidesThePrivacyLine) {
    AboutViewController about(localizer);
    about.show();
    EXPECT_EQ(about.nameLabel()->text(), "Paneforge");
    EXPECT_EQ(about.versionLabel()->text(), PANEFORGE_VERSION);
    EXPECT_TRUE(about.privacyLabel()->isHidden());
    EXPECT_FALSE(about.copyrightLabel()->text().isEmpty());
    EXPECT_TRUE(about.accessibilityLabel()->text().contains("X11"));

    localizer = Localizer("en", StringTable());
    AboutViewController bare(localizer);
    EXPECT_EQ(bare.accessibilityLabel()->text(), "About.Accessibility");
}

TEST_F(Windows, GuideTextsAndReturnPressesDone) {
    HelpWindowAuthorizationController guide(context());
    guide.present();
    EXPECT_EQ(guide.labelName()->text(), "Paneforge");
    EXPECT_EQ(guide.doneButton()->text(), "Done");
    EXPECT_TRUE(guide.labelStep2()->text().contains("X11"));
    EXPECT_TRUE(guide.doneButton()->isDefault());
    // Return on the focused button and on any other control of the window.
    QTest::keyClick(guide.labelDesc(), Qt::Key_Return);
    QTest::keyClick(guide.doneButton(), Qt::Key_Return);
    ASSERT_EQ(launcher.starts.size(), 2u);
    EXPECT_EQ(launcher.starts[0].first, "/bin/sh");
    EXPECT_EQ(launcher.starts[0].second, (std::vector<std::string>{"-c", "sleep 0.2; exec \"$1\"",
                                                                   "sh", "/usr/bin/paneforge"}));
    EXPECT_EQ(quits, 2);
}

TEST_F(Windows, GuideShowsAKeyItsTranslationLacks) {
    StringTable table;
    table.insert("Help.Desc", "desc");
    localizer = Localizer("de", table);
    HelpWindowAuthorizationController guide(context());
    EXPECT_EQ(guide.labelDesc()->text(), "desc");
    EXPECT_EQ(guide.labelStep4Sub()->text(), "Help.Step4.Sub");
}

TEST_F(Windows, GuideOnGnomeInstallsTheExtensionInsteadOfRestarting) {
    // The install answers later, as the worker does: the button waits for it.
    std::vector<std::function<void(Expected<std::string>)>> installs;
    UiContext gnome = context();
    gnome.installGnomeExtension = [&](std::function<void(Expected<std::string>)> done) {
        installs.push_back(std::move(done));
    };
    HelpWindowAuthorizationController guide(gnome);
    guide.present();
    EXPECT_TRUE(guide.labelDesc()->text().contains("GNOME Shell"));
    EXPECT_TRUE(guide.labelStep2()->text().contains("log in again"));
    EXPECT_EQ(guide.doneButton()->text(), "Install");

    // A failed install says why and leaves the button for another try.
    QTest::keyClick(guide.doneButton(), Qt::Key_Return);
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_FALSE(guide.doneButton()->isEnabled()) << "a second press while it runs";
    installs[0](Error{"no extensions folder"});
    EXPECT_TRUE(guide.labelStep4()->text().contains("could not be installed"));
    EXPECT_EQ(guide.labelStep4Sub()->text(), "no extensions folder");
    EXPECT_TRUE(guide.doneButton()->isEnabled());

    QTest::keyClick(guide.doneButton(), Qt::Key_Return);
    ASSERT_EQ(installs.size(), 2u);
    installs[1](std::string("installed"));
    EXPECT_TRUE(guide.labelStep4()->text().contains("Log out and log in again"));
    EXPECT_FALSE(guide.doneButton()->isEnabled());
    // Paneforge keeps running: no restart, no quit.
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(Windows, AnInstallThatEndsAfterTheGuideClosedGoesNowhere) {
    std::function<void(Expected<std::string>)> pending;
    UiContext gnome = context();
    gnome.installGnomeExtension = [&](std::function<void(Expected<std::string>)> done) {
        pending = std::move(done);
    };
    {
        HelpWindowAuthorizationController guide(gnome);
        guide.present();
        QTest::keyClick(guide.doneButton(), Qt::Key_Return);
    }
    ASSERT_TRUE(pending);
    pending(std::string("installed"));
}

TEST_F(Windows, IntroductionBoxFollowsTheSettingAndRunsTheToggle) {
    {
        HelpWindowIntroductionController fresh(context());
        EXPECT_FALSE(fresh.launchCheckbox()->isChecked());
        EXPECT_TRUE(fresh.labelDesc()->text().contains("Ctrl+Alt"));
        fresh.show();
        clickBox(fresh.launchCheckbox());
    }
    EXPECT_TRUE(storedBool(SettingsKeys::autoLaunchAtLogin));
    HelpWindowIntroductionController again(context());
    EXPECT_TRUE(again.launchCheckbox()->isChecked());
}

// The relaunch runs the real shell: a path full of shell syntax must start exactly that file.
TEST_F(Windows, RelaunchStartsThePathItselfAndRunsNothingElse) {
    const std::filesystem::path odd =
        folder.path() / "dir with spaces \"quoted\" $(touch dollar) `touch backquote`";
    std::filesystem::create_directories(odd);
    const std::filesystem::path program = odd / "paneforge $HOME ;touch semicolon";
    const std::filesystem::path marker = folder.path() / "ran";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$0\" > '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    QtProcessLauncher realLauncher;
    UiContext ctx{settings, localizer,    usage,   launchAtLogin,    layout,
                  trace,    realLauncher, nullptr, program.string(), [this] { ++quits; },
                  {},       {},           {}};
    // Run from the temporary folder so any injected touch would land where we look.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    HelpWindowAuthorizationController guide(ctx);
    guide.relaunchApplication();
    std::filesystem::current_path(previous);
    EXPECT_EQ(quits, 1);

    QElapsedTimer timer;
    timer.start();
    while (!std::filesystem::exists(marker) && timer.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_TRUE(std::filesystem::exists(marker));
    QTest::qWait(50);
    std::ifstream ran(marker);
    std::string argumentZero;
    std::getline(ran, argumentZero);
    EXPECT_EQ(argumentZero, program.string());
    for (const char* injected : {"dollar", "backquote", "semicolon"})
        EXPECT_FALSE(std::filesystem::exists(folder.path() / injected)) << injected;
}

TEST(QtSingleInstanceTest, SecondStartReachesTheFirstAndAStaleSocketIsReplaced) {
    TemporaryFolder folder;
    const QString path = QString::fromStdString((folder.path() / "paneforge.socket").string());
    // A file left behind by a Paneforge that crashed: nobody answers on it.
    std::ofstream(path.toStdString()) << "";
    QtSingleInstance second(path);
    EXPECT_FALSE(second.sendToRunningInstance(QtSingleInstance::kOpenPreferences, 200));

    QtSingleInstance first(path);
    std::vector<QByteArray> requests;
    ASSERT_TRUE(first.listen([&](const QByteArray& request) { requests.push_back(request); }))
        << first.errorString().toStdString();
    // Only the user may connect.
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    bool answered = false;
    std::thread client([&] {
        QtSingleInstance third(path);
        answered = third.sendToRunningInstance(QtSingleInstance::kOpenPreferences);
    });
    QElapsedTimer timer;
    timer.start();
    while (requests.empty() && timer.elapsed() < 5000)
        QTest::qWait(10);
    client.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(requests, std::vector<QByteArray>{"open-preferences"});
}

TEST(QtSingleInstanceTest, ARefusedListenLeavesTheOtherInstancesLiveSocketAlone) {
    TemporaryFolder folder;
    const QString path = QString::fromStdString((folder.path() / "paneforge.socket").string());
    QtSingleInstance first(path);
    std::vector<QByteArray> requests;
    ASSERT_TRUE(first.listen([&](const QByteArray& request) { requests.push_back(request); }));

    QtSingleInstance second(path);
    EXPECT_FALSE(second.listen([](const QByteArray&) {}));
    EXPECT_NE(second.errorString().toStdString().find("another Paneforge"), std::string::npos)
        << second.errorString().toStdString();

    bool answered = false;
    std::thread client([&] {
        QtSingleInstance third(path);
        answered = third.sendToRunningInstance(QtSingleInstance::kOpenPreferences);
    });
    QElapsedTimer timer;
    timer.start();
    while (requests.empty() && timer.elapsed() < 5000)
        QTest::qWait(10);
    client.join();
    EXPECT_TRUE(answered) << "the first still answers";
}

TEST(QtSingleInstanceTest, AnAnswerMayComeLaterAndHasManyLines) {
    TemporaryFolder folder;
    const QString path = QString::fromStdString((folder.path() / "paneforge.socket").string());
    QtSingleInstance server(path);
    QtSingleInstance::Reply pending;
    ASSERT_TRUE(server.listen([&](const QByteArray& request, QtSingleInstance::Reply reply) {
        EXPECT_EQ(request, "shortcuts");
        pending = std::move(reply);
    }));
    QByteArray answer;
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("shortcuts\n");
        socket.waitForBytesWritten(5000);
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
    });
    QElapsedTimer timer;
    timer.start();
    while (!pending && timer.elapsed() < 5000)
        QTest::qWait(10);
    ASSERT_TRUE(pending);
    QTest::qWait(50);
    pending("a\tb\nok\n");
    timer.restart();
    while (answer.isEmpty() && timer.elapsed() < 5000)
        QTest::qWait(10);
    client.join();
    EXPECT_EQ(answer, "a\tb\nok\n");
}

TEST(QtSingleInstanceTest, SocketLivesOnlyInAFolderPrivateToTheUser) {
    TemporaryFolder folder;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const auto shared = folder.path() / "shared";
    std::filesystem::create_directories(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    qputenv("TMPDIR", QByteArray::fromStdString(shared.string()));

    // A runtime folder that others may enter is not used; a private one under TMPDIR is made.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(shared.string()));
    const QString path = QtSingleInstance::socketPath(":0");
    const auto privateFolder = shared / ("paneforge-" + std::to_string(::getuid()));
    EXPECT_EQ(std::filesystem::path(path.toStdString()).parent_path(), privateFolder);
    EXPECT_EQ(std::filesystem::status(privateFolder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(path.endsWith(QStringLiteral("-_0.socket"))) << path.toStdString();

    // Someone loosened that folder: no socket at all rather than one others could replace.
    std::filesystem::permissions(privateFolder, std::filesystem::perms::all);
    EXPECT_TRUE(QtSingleInstance::socketPath(":0").isEmpty());
    QtSingleInstance none(QtSingleInstance::socketPath(":0"));
    EXPECT_FALSE(none.listen([](const QByteArray&) {}));

    for (const auto& [name, saved] :
         {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, std::pair{"TMPDIR", savedTemp}}) {
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}

TEST(QtTranslationFilesTest, InstalledTablesComeFirstAndTheBuiltInCopyFillsIn) {
    TemporaryFolder folder;
    std::ofstream(folder.path() / "en.json") << R"({"Menu.Quit": "Leave"})";
    const auto read = QtTranslationFiles::reader(QString::fromStdString(folder.path().string()));
    EXPECT_EQ(read("en"), std::optional<std::string>(R"({"Menu.Quit": "Leave"})"));
    const auto german = read("de");
    ASSERT_TRUE(german.has_value());
    EXPECT_NE(german->find("Paneforge beenden"), std::string::npos);
    EXPECT_EQ(read("fr"), std::nullopt);
}
