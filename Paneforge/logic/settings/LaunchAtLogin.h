// LaunchAtLogin: the launch-at-login toggle. Asks the login-item service, then makes the setting
// and the checkbox say what took effect; records "AutoLaunch" only when the request succeeded.
#pragma once

#include <functional>
#include <string>

class LoginItemService;
class SettingsStore;
class TraceLog;
class UsageReporter;

class LaunchAtLogin {
public:
    // Names the autostart entry.
    static constexpr const char* kLoginItemIdentifier = "com.brightfen.PaneforgeHelper";

    LaunchAtLogin(LoginItemService& service, SettingsStore& settings, UsageReporter& usage,
                  const TraceLog& trace);

    // wanted: the checkbox's new state. showState sets the checkbox to the state that took effect.
    void toggle(bool wanted, const std::function<void(bool)>& showState);

    // What the setting says (false when absent); the entry on disk is not looked at.
    bool isEnabled() const;

private:
    void store(bool value);

    LoginItemService& m_service;
    SettingsStore& m_settings;
    UsageReporter& m_usage;
    const TraceLog& m_trace;
};
