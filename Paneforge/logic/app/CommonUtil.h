// CommonUtil: the application's name and version as the build declares them.
#pragma once

#include <string>
#include <string_view>

namespace CommonUtil {

std::string applicationName();
// The declared short version, or "1.0" when the build declares none.
std::string applicationVersion();
// The rule behind applicationVersion, for any declared text.
std::string versionOrFallback(std::string_view declared);

} // namespace CommonUtil
