// Relaunch: sh -c SCRIPT sh PATH.
#include "logic/app/Relaunch.h"

namespace Relaunch {

std::vector<std::string> shellArguments(const std::string& executablePath) {
    return {"-c", kScript, "sh", executablePath};
}

} // namespace Relaunch
