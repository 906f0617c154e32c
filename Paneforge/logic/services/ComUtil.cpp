// ComUtil: gathers the facts with their fallbacks and turns service replies into outcomes.
#include "logic/services/ComUtil.h"

#include "logic/services/LogLine.h"
#include "logic/services/ServiceAddress.h"
#include "logic/services/ServiceReply.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace {

constexpr const char* kNetworkErrorKey = "CheckUpdate.Msg.NetworkError";
constexpr const char* kAlreadyLatestKey = "CheckUpdate.Msg.AlreadyLatest";

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

ComUtil::ComUtil(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

std::string ComUtil::shortVersion() const {
    return m_deps.application.shortVersion.value_or("1.0");
}

std::string ComUtil::localizedBundleIdentifier() const {
    return m_deps.application.localizedBundleIdentifier.value_or("com.brightfen.Paneforge");
}

std::string ComUtil::localizedDisplayName() const {
    return m_deps.application.localizedDisplayName.value_or("Paneforge");
}

std::optional<std::string> ComUtil::platformUUID() const {
    return m_deps.platformUUID ? m_deps.platformUUID() : std::nullopt;
}

std::string ComUtil::currentRegionCode() const {
    const std::optional<std::string> region = m_deps.currentLocale().region;
    return region ? lowerCase(*region) : "unknown";
}

std::string ComUtil::currentLanguageCode() const {
    return m_deps.currentLocale().language.value_or("en");
}

std::string ComUtil::osVersionText() const {
    return m_deps.osVersionText;
}

std::string ComUtil::currentToolsPageAddress() const {
    return currentRegionCode() == "cn" ? m_deps.build.regionalToolsPageAddress
                                       : m_deps.build.toolsPageAddress;
}

Expected<std::string> ComUtil::downloadAddress() const {
    return ServiceAddress::join(m_deps.build.webBaseAddress, kDownloadPath);
}

void ComUtil::writeLine(const std::string& text) const {
    m_deps.output << LogLine::quoted(text) << '\n';
    m_deps.output.flush();
}

void ComUtil::checkUpdate(UpdateHandler handler) {
    const FormParameters parameters{
        {"appid", BuildSettings::kServiceAppId},
        {"version", shortVersion()},
    };
    std::weak_ptr<bool> alive = m_alive;
    m_deps.http.send(
        HttpMethod::get, m_deps.build.apiBaseAddress + kUpdatePath, parameters,
        [this, alive, handler = std::move(handler)](HttpReply reply) {
            if (alive.expired())
                return;
            using ServiceReply::UpdateVerdict;
            const ServiceReply::UpdateEvaluation evaluation = ServiceReply::evaluateUpdate(reply);
            switch (evaluation.verdict) {
            case UpdateVerdict::failed:
                writeLine("Failed to Check update NetworkError: " + evaluation.failure);
                handler(false, m_deps.localize(kNetworkErrorKey));
                return;
            case UpdateVerdict::notAnObject:
                handler(false, m_deps.localize(kNetworkErrorKey));
                return;
            case UpdateVerdict::noCode:
                // Not the service's reply convention: as unusable as a reply that is no object.
                m_deps.trace.write("update check: the reply object has no integer \"code\"");
                handler(false, m_deps.localize(kNetworkErrorKey));
                return;
            case UpdateVerdict::alreadyLatest:
                handler(false, m_deps.localize(kAlreadyLatestKey));
                return;
            case UpdateVerdict::newVersion:
                handler(true, evaluation.version);
                return;
            }
        });
}

void ComUtil::sendFirstInstallGAEvent() {
    if (m_deps.settings.boolForKey(SettingsKeys::hasSentFirstInstallReport))
        return;

    FormParameters parameters;
    parameters["sku"] = localizedBundleIdentifier();
    parameters["appName"] = localizedDisplayName();
    parameters["countryCode"] = currentRegionCode();
    parameters["languageCode"] = currentLanguageCode();
    parameters["appVersion"] = shortVersion();
    std::optional<std::string> deviceGuid = platformUUID();
    if (!deviceGuid)
        deviceGuid = m_deps.settings.stringForKey(SettingsKeys::installationId);
    parameters["deviceGuid"] = deviceGuid.value_or("");
    parameters["osVersion"] = osVersionText();

    std::weak_ptr<bool> alive = m_alive;
    m_deps.http.send(HttpMethod::post, m_deps.build.reportBaseAddress + kLaunchReportPath,
                     parameters, [this, alive](HttpReply reply) {
                         if (alive.expired())
                             return;
                         using ServiceReply::LaunchReportVerdict;
                         const ServiceReply::LaunchReportEvaluation evaluation =
                             ServiceReply::evaluateLaunchReport(reply);
                         switch (evaluation.verdict) {
                         case LaunchReportVerdict::failed:
                             writeLine("sendFirstInstallGAEvent Failed: " + evaluation.failure);
                             return;
                         case LaunchReportVerdict::notAnObject:
                         case LaunchReportVerdict::noCode:
                         case LaunchReportVerdict::rejected:
                             writeLine("sendFirstInstallGAEvent Failed");
                             return;
                         case LaunchReportVerdict::accepted:
                             writeLine("sendFirstInstallGAEvent Succeed");
                             m_deps.settings.setBool(SettingsKeys::hasSentFirstInstallReport, true);
                             if (Expected<Done> flushed = m_deps.settings.synchronize(); !flushed)
                                 m_deps.trace.write("first-install report: settings not saved: " +
                                                    flushed.error().description);
                             return;
                         }
                     });
}
