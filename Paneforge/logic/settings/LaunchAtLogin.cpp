// LaunchAtLogin: a refused request leaves the setting false and the box off whichever way the
// user clicked; the reason goes to the trace only, the user sees the box go off.
#include "logic/settings/LaunchAtLogin.h"

#include "logic/ports/LoginItemService.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

LaunchAtLogin::LaunchAtLogin(LoginItemService& service, SettingsStore& settings,
                             UsageReporter& usage, const TraceLog& trace)
    : m_service(service)
    , m_settings(settings)
    , m_usage(usage)
    , m_trace(trace) {}

void LaunchAtLogin::toggle(bool wanted, const std::function<void(bool)>& showState) {
    auto result = m_service.setEnabled(kLoginItemIdentifier, wanted);
    if (!result) {
        m_trace.write("launch at login: request refused: " + result.error().description);
        store(false);
        showState(false);
        return;
    }
    store(wanted);
    showState(wanted);
    m_usage.recordEvent("AutoLaunch", {{"OnOff", wanted ? "true" : "false"}});
}

bool LaunchAtLogin::isEnabled() const {
    return m_settings.boolForKey(SettingsKeys::autoLaunchAtLogin);
}

void LaunchAtLogin::store(bool value) {
    m_settings.setBool(SettingsKeys::autoLaunchAtLogin, value);
    if (auto written = m_settings.synchronize(); !written)
        m_trace.write("launch at login: could not save the setting: " +
                      written.error().description);
}
