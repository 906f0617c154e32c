// The Qt alert, the browser's address check and the machine identity.
#include "TemporaryFolder.h"
#include "ui/adapters/QtAlerts.h"
#include "ui/adapters/QtBrowser.h"
#include "ui/adapters/QtMachineIdentity.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Runs `act` on the alert once it is on screen.
void whenAlertShows(std::function<void(QMessageBox&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
                box = shown;
        if (box == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        act(*box);
    });
    poll->start(10);
}

QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

TEST(QtAlerts, ReturnsThePressedButtonAndShowsTheMessageAsPlainText) {
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    bool escapeIgnored = false;
    whenAlertShows([&](QMessageBox& box) {
        shownText = box.text();
        format = box.textFormat();
        QTest::keyClick(&box, Qt::Key_Escape);
        escapeIgnored = box.isVisible();
        buttonTitled(box, QStringLiteral("Ignore this version"))->click();
    });
    QtAlerts alerts;
    const std::optional<std::size_t> pressed =
        alerts.runInformational("<b>2.0</b>: is out", {"OK", "Ignore this version"});
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(shownText, QStringLiteral("<b>2.0</b>: is out"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(escapeIgnored) << "two choices: the box waits for one of them";
}

// While the alert waits, another of Paneforge's windows (an open zone editor) still takes input.
TEST(QtAlerts, WaitsWithoutHoldingTheOtherWindows) {
    QWidget editor;
    editor.show();
    bool held = true;
    whenAlertShows([&](QMessageBox& box) {
        held = QApplication::activeModalWidget() != nullptr || box.isModal();
        buttonTitled(box, QStringLiteral("OK"))->click();
    });
    QtAlerts alerts;
    EXPECT_EQ(alerts.runInformational("Taken shortcuts", {"OK", "Open Preferences"}), 0u);
    EXPECT_FALSE(held);
}

TEST(QtAlerts, ASingleOkButtonAlsoAnswersEscape) {
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    QtAlerts alerts;
    EXPECT_EQ(alerts.runInformational("Already the newest", {"OK"}), 0u);
}

TEST(QtBrowser, OpensOnlyWebAddresses) {
    QtBrowser browser;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "not an address",
                                "sh -c reboot", "mailto:someone@example.org"})
        EXPECT_FALSE(browser.open(address)) << address;
}

TEST(QtMachineIdentity, DerivesAnApplicationSpecificUuidFromTheMachineId) {
    TemporaryFolder folder;
    const auto write = [&](const std::string& content) {
        std::ofstream(folder.path() / "machine-id") << content;
        return QtMachineIdentity::applicationSpecificId(folder.path() / "machine-id");
    };
    // HMAC-SHA256(key = machine id, message = Paneforge's application id), made a v4 UUID.
    EXPECT_EQ(write("0123456789abcdef0123456789abcdef\n"), "44266E5E-D476-4718-BD0D-782E66C83DEA");
    for (const char* bad :
         {"", "uninitialized\n", "0123456789ABCDEF0123456789ABCDEF\n",
          "0123456789abcdef0123456789abcde\n", "00000000000000000000000000000000\n"})
        EXPECT_EQ(write(bad), std::nullopt) << bad;
    EXPECT_EQ(QtMachineIdentity::applicationSpecificId(folder.path() / "missing"), std::nullopt);
}

TEST(QtMachineIdentity, AgreesWithSystemdOnThisMachine) {
    QProcess systemd;
    systemd.start(QStringLiteral("systemd-id128"),
                  {QStringLiteral("machine-id"),
                   QStringLiteral("--app-specific=b6ebe27f87ad4107b03f2bc26106f5ec")});
    if (!systemd.waitForFinished(10'000) || systemd.exitCode() != 0)
        GTEST_SKIP() << "systemd-id128 is not available here";
    const QString expected =
        QString::fromLatin1(systemd.readAllStandardOutput()).trimmed().toUpper();
    const std::optional<std::string> derived = QtMachineIdentity::applicationSpecificId();
    ASSERT_TRUE(derived);
    EXPECT_EQ(QString::fromStdString(*derived).remove(QLatin1Char('-')), expected);
    // The raw machine id never shows through.
    std::ifstream machineId("/etc/machine-id");
    std::string raw;
    std::getline(machineId, raw);
    EXPECT_EQ(
        QString::fromStdString(*derived).remove(QLatin1Char('-')).toLower().toStdString().find(raw),
        std::string::npos);
}

} // namespace
