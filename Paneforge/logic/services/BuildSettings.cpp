// BuildSettings: the compiled-in values come from the CMake cache (cmake/BuildSettings.cmake).
#include "logic/services/BuildSettings.h"

#include <cstdlib>

BuildSettings BuildSettings::compiledIn() {
    return BuildSettings{
        PANEFORGE_DEFAULT_API_BASE_ADDRESS,
        PANEFORGE_DEFAULT_REPORT_BASE_ADDRESS,
        PANEFORGE_DEFAULT_WEB_BASE_ADDRESS,
        PANEFORGE_DEFAULT_TOOLS_PAGE_ADDRESS,
        PANEFORGE_DEFAULT_REGIONAL_TOOLS_PAGE_ADDRESS,
        PANEFORGE_DEFAULT_USAGE_COLLECTOR_ADDRESS,
        PANEFORGE_DEFAULT_APPLICATION_SECRET,
    };
}

BuildSettings BuildSettings::fromEnvironment(const EnvironmentLookup& lookup) {
    BuildSettings settings = compiledIn();
    const auto override = [&](std::string& field, const char* name) {
        if (const char* value = lookup(name))
            field = value;
    };
    override(settings.apiBaseAddress, "PANEFORGE_API_BASE_ADDRESS");
    override(settings.reportBaseAddress, "PANEFORGE_REPORT_BASE_ADDRESS");
    override(settings.webBaseAddress, "PANEFORGE_WEB_BASE_ADDRESS");
    override(settings.toolsPageAddress, "PANEFORGE_TOOLS_PAGE_ADDRESS");
    override(settings.regionalToolsPageAddress, "PANEFORGE_REGIONAL_TOOLS_PAGE_ADDRESS");
    override(settings.usageCollectorAddress, "PANEFORGE_USAGE_COLLECTOR_ADDRESS");
    return settings;
}

BuildSettings BuildSettings::fromEnvironment() {
    return fromEnvironment([](const char* name) { return std::getenv(name); });
}
