// AppDelegate: start-up in the order the rest of the program relies on: the status menu enables
// its items from the notification, and "App_Launch" must follow the check it reports on.
#include "logic/app/AppDelegate.h"

#include "logic/app/ApplicationState.h"
#include "logic/app/NotificationCenter.h"
#include "logic/app/RandomUuid.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

AppDelegate::AppDelegate(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {
    if (!m_deps.makeUuid)
        m_deps.makeUuid = makeRandomUuid;
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    setupApplication();
}

void AppDelegate::setupApplication() {
    if (!m_deps.settings.stringForKey(SettingsKeys::installationId)) {
        m_deps.settings.setString(SettingsKeys::installationId, m_deps.makeUuid());
        flush("the installation id");
    }

    m_deps.usage.setUserId(m_deps.settings.stringForKey(SettingsKeys::installationId));
    m_deps.usage.setCountryCode(m_deps.languageCode);
    m_deps.usage.start(m_deps.applicationSecret);

    m_deps.state.accessibilityGranted = checkAccessibilityPermission();
    m_deps.notifications.post(NotificationCenter::kAuthorizedNotification);

    m_deps.usage.recordEvent("App_Launch");

    if (m_deps.sendFirstInstallReport)
        m_deps.sendFirstInstallReport();
    else
        m_deps.trace.write("start-up: the first-install report is not wired in this build");
    if (m_deps.startUpdateCheck)
        m_deps.startUpdateCheck();
    else
        m_deps.trace.write("start-up: the update check is not wired in this build");
}

bool AppDelegate::checkAccessibilityPermission() {
    if (!m_deps.canControlWindows()) {
        m_authorizedWindow = m_deps.windows.makeAuthorizationGuide();
        m_authorizedWindow->present();
        return false;
    }
    if (m_deps.settings.boolForKey(SettingsKeys::firstLaunch))
        return true;
    m_introductionWindow = m_deps.windows.makeIntroduction();
    m_introductionWindow->present();
    m_deps.settings.setBool(SettingsKeys::firstLaunch, true);
    flush("the first-launch flag");
    return true;
}

void AppDelegate::windowControlMayHaveChanged() {
    if (m_deps.state.accessibilityGranted || !m_deps.canControlWindows())
        return;
    m_deps.trace.write("start-up: window control is possible now; the guide closes");
    m_authorizedWindow.reset();
    m_deps.state.accessibilityGranted = true;
    if (!m_deps.settings.boolForKey(SettingsKeys::firstLaunch)) {
        m_introductionWindow = m_deps.windows.makeIntroduction();
        m_introductionWindow->present();
        m_deps.settings.setBool(SettingsKeys::firstLaunch, true);
        flush("the first-launch flag");
    }
    m_deps.notifications.post(NotificationCenter::kAuthorizedNotification);
}

void AppDelegate::flush(const char* what) {
    if (auto written = m_deps.settings.synchronize(); !written)
        m_deps.trace.write(std::string("start-up: could not save ") + what + ": " +
                           written.error().description);
}
