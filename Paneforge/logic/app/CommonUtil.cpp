// CommonUtil: PANEFORGE_VERSION and PANEFORGE_NAME come from the project() of the build.
#include "logic/app/CommonUtil.h"

#ifndef PANEFORGE_VERSION
#define PANEFORGE_VERSION ""
#endif
#ifndef PANEFORGE_NAME
#define PANEFORGE_NAME "Paneforge"
#endif

namespace CommonUtil {

std::string applicationName() {
    return PANEFORGE_NAME;
}

std::string applicationVersion() {
    return versionOrFallback(PANEFORGE_VERSION);
}

std::string versionOrFallback(std::string_view declared) {
    if (declared.empty())
        return "1.0";
    return std::string(declared);
}

} // namespace CommonUtil
