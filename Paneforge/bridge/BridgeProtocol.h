// BridgeProtocol: the names and numbers of the D-Bus contract with a compositor agent
// (PROTOCOL.md beside this file). Declared once; the service and the tests read them here.
#pragma once

#include <chrono>
#include <cstddef>

namespace BridgeProtocol {

inline constexpr int kVersion = 1;
inline constexpr const char* kServiceName = "com.brightfen.Paneforge";
inline constexpr const char* kObjectPath = "/com/brightfen/Paneforge/Bridge";
inline constexpr const char* kInterface = "com.brightfen.Paneforge.Bridge1";
inline constexpr const char* kAccessDenied = "com.brightfen.Paneforge.Error.AccessDenied";
// A held Pull is answered empty before the bus's own 25-second call time-out.
inline constexpr std::chrono::milliseconds kPullHold{15000};

// What Paneforge takes from an agent (PROTOCOL.md, "Limits"); anything beyond is refused, never
// cut or read as 0. Within these every sum of a coordinate and a size fits a 32-bit int.
inline constexpr int kMaxMessageBytes = 256 * 1024; // UTF-8 bytes of one call's argument
inline constexpr int kMaxStringBytes = 4096;        // UTF-8 bytes of one string (id, title, name)
inline constexpr int kMaxScreens = 64;
inline constexpr int kMaxWindows = 4096;
// Coordinates lie within +-kMaxCoordinate, sizes within [0, kMaxCoordinate] (2^24: whole numbers
// a float holds exactly, and far beyond any layout of outputs).
inline constexpr long kMaxCoordinate = 1L << 24;

// What Paneforge sends an agent at most: the cells of one zone table, the zones of one showZones.
inline constexpr std::size_t kMaxZoneCells = 2048;
inline constexpr std::size_t kMaxShownZones = 128;

} // namespace BridgeProtocol
