// OnlineServices: Paneforge's online services as the application uses them on Linux: the HTTP
// transport, the service client, the update prompts and the usage reporter, built from the build
// settings and the desktop's facts. Wiring only; every decision lives in the classes it builds.
#pragma once

#include "platform/LocalUsageReporter.h"
#include "platform/QtAlerts.h"
#include "platform/QtBrowser.h"
#include "platform/QtHttpClient.h"
#include "services/BuildSettings.h"
#include "services/ComUtil.h"
#include "services/UpdatePrompts.h"

#include <iosfwd>

class SettingsStore;
class TraceLog;

class OnlineServices {
public:
    struct Dependencies {
        SettingsStore& settings;
        const TraceLog& trace;
        // The localization lookup of the alerts and messages.
        TextLookup localize;
        // Where the services' log lines go (standard output).
        std::ostream& output;
    };

    // Needs the Qt application to exist. Reads the build settings and their environment
    // overrides, the locale (LC_ALL, LC_MESSAGES, LANG), /etc/machine-id and the OS name.
    explicit OnlineServices(Dependencies dependencies);
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // Start-up hands it the user id and country code, then starts it with applicationSecret().
    UsageReporter& usageReporter() { return m_usage; }
    const std::string& applicationSecret() const { return m_build.applicationSecret; }

    // Start-up, after "App_Launch": the first-install report, then the update check.
    void sendFirstInstallReport() { m_comUtil.sendFirstInstallGAEvent(); }
    void startUpdateCheck() { m_prompts.checkAtStartup(); }
    // The menu's update command.
    void checkUpdatesFromMenu() { m_prompts.checkFromMenu(); }
    // The menu's tools command: the tools page for the user's region, in the browser.
    void openToolsPage();

    ComUtil& comUtil() { return m_comUtil; }
    UpdatePrompts& updatePrompts() { return m_prompts; }

private:
    Dependencies m_deps;
    BuildSettings m_build;
    QtHttpClient m_http;
    QtAlerts m_alerts;
    QtBrowser m_browser;
    LocalUsageReporter m_usage;
    ComUtil m_comUtil;
    UpdatePrompts m_prompts;
};
