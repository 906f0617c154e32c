// AppDelegate: the start-up sequence once the application is running, and the onboarding
// windows it keeps alive. Decides and orders; the windows, services and desktop facts are given.
#pragma once

#include "logic/ports/OnboardingWindows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class NotificationCenter;
class SettingsStore;
class TraceLog;
class UsageReporter;
struct ApplicationState;

class AppDelegate {
public:
    struct Dependencies {
        SettingsStore& settings;
        UsageReporter& usage;
        NotificationCenter& notifications;
        ApplicationState& state;
        OnboardingWindows& windows;
        const TraceLog& trace;
        // Whether Paneforge can control windows on this desktop; asked once per launch.
        std::function<bool()> canControlWindows;
        // The user's language ("de"), none for the untranslated C locale.
        std::optional<std::string> languageCode;
        std::string applicationSecret;
        // The first-install report and the start-up update check; either may be empty while
        // the services are not wired, and start-up goes on without them.
        std::function<void()> sendFirstInstallReport;
        std::function<void()> startUpdateCheck;
        std::function<std::string()> makeUuid;
    };

    explicit AppDelegate(Dependencies dependencies);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    ~AppDelegate();

    // The event loop is running: runs setupApplication.
    void applicationDidFinishLaunching();

    // Installation id, usage service, window-control check and its notification, "App_Launch",
    // first-install report, update check; in that order.
    void setupApplication();

    // Shows the guide when window control is not possible, else the introduction on the first
    // such launch; returns whether window control is possible.
    bool checkAccessibilityPermission();

    // Something that decides window control changed (a window manager started after Paneforge,
    // as when an autostart entry runs first, or GNOME Shell loading Paneforge's extension after
    // the next log-in): once control is possible, the guide closes, the placement items are
    // enabled and, on a first such launch, the introduction shows, without a restart.
    void windowControlMayHaveChanged();

    AppWindow* authorizedWindow() const { return m_authorizedWindow.get(); }
    AppWindow* introductionWindow() const { return m_introductionWindow.get(); }

private:
    void flush(const char* what);

    Dependencies m_deps;
    std::unique_ptr<AppWindow> m_authorizedWindow;
    std::unique_ptr<AppWindow> m_introductionWindow;
};
