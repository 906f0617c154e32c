// ComUtil: the installation, machine and locale facts the services carry, the update check and
// the first-install report. Shows nothing to the user; its only output is the quoted log lines.
#pragma once

#include "logic/ports/HttpClient.h"
#include "logic/services/BuildSettings.h"
#include "logic/services/LocaleName.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

class SettingsStore;
class TraceLog;

// What the application declares about itself; an absent entry takes its fallback.
struct ApplicationInfo {
    std::optional<std::string> shortVersion;
    std::optional<std::string> localizedBundleIdentifier;
    std::optional<std::string> localizedDisplayName;
};

// Looks up a localization key; returns the key itself when there is no text for it.
using TextLookup = std::function<std::string(const std::string& key)>;

class ComUtil {
public:
    struct Dependencies {
        HttpClient& http;
        SettingsStore& settings;
        BuildSettings build;
        ApplicationInfo application;
        std::function<LocaleName()> currentLocale;
        // An application-specific identifier of this machine, none when the machine has none.
        std::function<std::optional<std::string>()> platformUUID;
        std::string osVersionText;
        TextLookup localize;
        // Where the log lines go (standard output in the program).
        std::ostream& output;
        const TraceLog& trace;
    };

    // (available, text): see checkUpdate.
    using UpdateHandler = std::function<void(bool available, std::optional<std::string> text)>;

    static constexpr const char* kUpdatePath = "/homepage/version";
    static constexpr const char* kLaunchReportPath = "/api/app/launch";
    // The web site's release page, which lists each release's Debian packages.
    static constexpr const char* kDownloadPath = "/releases";

    explicit ComUtil(Dependencies dependencies);
    ComUtil(const ComUtil&) = delete;
    ComUtil& operator=(const ComUtil&) = delete;

    std::string shortVersion() const;
    std::string localizedBundleIdentifier() const;
    std::string localizedDisplayName() const;
    std::optional<std::string> platformUUID() const;
    std::string currentRegionCode() const;
    std::string currentLanguageCode() const;
    std::string osVersionText() const;
    std::string currentToolsPageAddress() const;
    // The release page with the newest version's packages; an error when the web address cannot
    // be used.
    Expected<std::string> downloadAddress() const;

    // Asks whether a newer version exists. The handler runs once, later, on the main thread:
    // (true, version or none) when one exists, (false, a message for the user) otherwise.
    void checkUpdate(UpdateHandler handler);
    // Reports the first launch until the reporting service has accepted one report.
    void sendFirstInstallGAEvent();

private:
    void writeLine(const std::string& text) const;

    Dependencies m_deps;
    // Handlers of requests still in flight check this, so a reply after destruction is dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
