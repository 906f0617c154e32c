// UiFixture: what Paneforge's windows need, over a temporary settings folder and an autostart
// folder of its own, with every output recorded.
#pragma once

#include "FakeKeyboardLayout.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/app/Localizer.h"
#include "logic/ports/ProcessLauncher.h"
#include "logic/ports/UiContext.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/settings/XdgAutostart.h"
#include "logic/support/TraceLog.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <sstream>

class RecordingProcessLauncher : public ProcessLauncher {
public:
    Expected<Done> startDetached(const std::string& program,
                                 const std::vector<std::string>& arguments) override {
        starts.push_back({program, arguments});
        return Done{};
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;
};

// A click on the box's indicator, where a user clicks (the middle of a stretched checkbox is
// empty space that does not toggle it).
inline void clickBox(QWidget* checkbox) {
    QTest::mouseClick(checkbox, Qt::LeftButton, {}, QPoint(6, checkbox->height() / 2));
}

class UiFixture : public testing::Test {
protected:
    // The shipped English table.
    static Localizer englishLocalizer() {
        QFile file(QStringLiteral(":/translations/en.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto table = StringTable::parse(file.readAll().toStdString());
        EXPECT_TRUE(table.hasValue());
        return Localizer("en", table.value());
    }

    UiContext context() {
        return UiContext{settings, localizer, usage,   launchAtLogin,        layout,
                         trace,    launcher,  nullptr, "/usr/bin/paneforge", [this] { ++quits; },
                         {},       {},        {}};
    }

    bool storedBool(const SettingKey& key) {
        SettingsStore reread(folder.path() / "settings.json", warnings);
        return reread.boolForKey(key);
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    Localizer localizer = englishLocalizer();
    RecordingUsageReporter usage;
    std::ostringstream traceLines;
    TraceLog trace{traceLines};
    XdgAutostart autostart{folder.path() / "autostart", "/usr/bin/paneforge"};
    LaunchAtLogin launchAtLogin{autostart, settings, usage, trace};
    FakeKeyboardLayout layout;
    RecordingProcessLauncher launcher;
    int quits = 0;
};
