// StandaloneUiContext: what one of Paneforge's windows needs to open on a rig desktop without
// the rest of Paneforge: a temporary settings folder, the English strings, a trace kept in
// memory and the monitors' frames from the real X11 window system.
#pragma once

#include "FakeKeyboardLayout.h"
#include "LiveWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/app/Localizer.h"
#include "logic/ports/ProcessLauncher.h"
#include "logic/ports/UiContext.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/settings/XdgAutostart.h"

#include <QFile>

#include <sstream>

class NoProcessLauncher : public ProcessLauncher {
public:
    Expected<Done> startDetached(const std::string&, const std::vector<std::string>&) override {
        return Error{"not on this desktop"};
    }
};

class StandaloneUiContext {
public:
    explicit StandaloneUiContext(LiveWindowSystem& live, const std::string& language = "en")
        : localizer(localizerFor(language))
        , m_live(live) {}

    // The shipped table of a language ("en", "zh_CN", "de").
    static Localizer localizerFor(const std::string& language) {
        QFile file(QString::fromStdString(":/translations/" + language + ".json"));
        if (!file.open(QIODevice::ReadOnly))
            return Localizer(language, {});
        auto table = StringTable::parse(file.readAll().toStdString());
        return Localizer(language, table ? table.value() : StringTable{});
    }

    std::optional<MonitorArea> monitorArea(const MonitorIdentity& monitor) const {
        for (const ScreenPtr& screen : m_live.system->screens())
            if (screen->identity() == monitor)
                return MonitorArea{screen->frame(), screen->visibleFrame()};
        return std::nullopt;
    }

    UiContext context() {
        UiContext built{settings, localizer, usage, launchAtLogin, keyboard, trace,
                        launcher, nullptr,   "",    [] {},         {},       {},
                        {},       nullptr,   {}};
        built.monitorArea = [this](const MonitorIdentity& m) { return monitorArea(m); };
        return built;
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    Localizer localizer;
    RecordingUsageReporter usage;
    std::ostringstream traceLines;
    TraceLog trace{traceLines};
    XdgAutostart autostart{folder.path() / "autostart", "/usr/bin/paneforge"};
    LaunchAtLogin launchAtLogin{autostart, settings, usage, trace};
    FakeKeyboardLayout keyboard;
    NoProcessLauncher launcher;

private:
    LiveWindowSystem& m_live;
};
