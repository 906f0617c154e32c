// BuildSettings: the service addresses and the usage service's secret, compiled in and
// overridable by environment variables. The secret is never printed, traced or put in an error.
#pragma once

#include <functional>
#include <string>

struct BuildSettings {
    // The product's identifier at the update service.
    static constexpr const char* kServiceAppId = "0000000001";

    std::string apiBaseAddress;           // PANEFORGE_API_BASE_ADDRESS
    std::string reportBaseAddress;        // PANEFORGE_REPORT_BASE_ADDRESS
    std::string webBaseAddress;           // PANEFORGE_WEB_BASE_ADDRESS
    std::string toolsPageAddress;         // PANEFORGE_TOOLS_PAGE_ADDRESS
    std::string regionalToolsPageAddress; // PANEFORGE_REGIONAL_TOOLS_PAGE_ADDRESS
    std::string usageCollectorAddress;    // PANEFORGE_USAGE_COLLECTOR_ADDRESS; empty sends nothing
    std::string applicationSecret;        // compiled in only

    using EnvironmentLookup = std::function<const char*(const char* name)>;

    static BuildSettings compiledIn();
    // The compiled-in values; a variable that is set (even to the empty text) replaces its value.
    static BuildSettings fromEnvironment(const EnvironmentLookup& lookup);
    static BuildSettings fromEnvironment();
};
