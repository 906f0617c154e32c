// UsageEvents: the names and properties of the usage events Paneforge records; no other event
// names exist.
#pragma once

namespace UsageEvents {

inline constexpr const char* kAppLaunch = "App_Launch";
inline constexpr const char* kChangeWindow = "ChangeWindow";
inline constexpr const char* kPositionProperty = "position";
inline constexpr const char* kAutoLaunch = "AutoLaunch";
inline constexpr const char* kOnOffProperty = "OnOff";
inline constexpr const char* kDisplayOverlayWindow = "DisplayOverlayWindow";
inline constexpr const char* kEnableCenterWindow = "EnableCenterWindow";
inline constexpr const char* kEnableProperty = "Enable";
inline constexpr const char* kUpgradeAction = "Upgrade_Action";
inline constexpr const char* kActionProperty = "action";

} // namespace UsageEvents
