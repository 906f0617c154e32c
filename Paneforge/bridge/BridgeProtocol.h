// BridgeProtocol: the names and numbers of the D-Bus contract with a compositor agent
// (PROTOCOL.md beside this file). Declared once; the service and the tests read them here.
#pragma once

#include <chrono>

namespace BridgeProtocol {

inline constexpr int kVersion = 1;
inline constexpr const char* kServiceName = "com.brightfen.Paneforge";
inline constexpr const char* kObjectPath = "/com/brightfen/Paneforge/Bridge";
inline constexpr const char* kInterface = "com.brightfen.Paneforge.Bridge1";
inline constexpr const char* kAccessDenied = "com.brightfen.Paneforge.Error.AccessDenied";
// A held Pull is answered empty before the bus's own 25-second call time-out.
inline constexpr std::chrono::milliseconds kPullHold{15000};

} // namespace BridgeProtocol
