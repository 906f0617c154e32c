// Relaunch: the command that starts Paneforge again shortly after this process ends. The path
// reaches the shell as its own argument ("$1"), never as part of the script text.
#pragma once

#include <string>
#include <vector>

namespace Relaunch {

inline constexpr const char* kShell = "/bin/sh";
// Short enough to feel immediate, long enough for this process to release the single-instance
// socket before the new one looks for it.
inline constexpr const char* kScript = "sleep 0.2; exec \"$1\"";

// The arguments of kShell: -c, the script, the name for $0, and the executable path as $1.
std::vector<std::string> shellArguments(const std::string& executablePath);

} // namespace Relaunch
