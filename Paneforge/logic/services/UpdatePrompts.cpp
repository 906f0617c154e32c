// UpdatePrompts: alerts, the ignored version and the download page.
#include "logic/services/UpdatePrompts.h"

#include "logic/ports/Alerts.h"
#include "logic/ports/Browser.h"
#include "logic/ports/UsageReporter.h"
#include "logic/services/UsageEvents.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

UpdatePrompts::UpdatePrompts(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

void UpdatePrompts::checkAtStartup() {
    std::weak_ptr<bool> alive = m_alive;
    m_deps.comUtil.checkUpdate([this, alive](bool available, std::optional<std::string> text) {
        if (!alive.expired())
            announceNewVersion(available, text);
    });
}

void UpdatePrompts::checkFromMenu() {
    std::weak_ptr<bool> alive = m_alive;
    m_deps.comUtil.checkUpdate([this, alive](bool available, std::optional<std::string> text) {
        if (!alive.expired())
            reportUpdateResult(available, text);
    });
}

void UpdatePrompts::announceNewVersion(bool available, const std::optional<std::string>& text) {
    if (!available || !text)
        return;
    const std::string& version = *text;
    if (m_deps.settings.stringForKey(SettingsKeys::ignoreVersion) == version)
        return;

    const std::string message = version + ": " + m_deps.localize("CheckUpdate.Msg.NewVersion");
    const std::optional<std::optional<std::size_t>> answer =
        showAlert(message, {"OK", m_deps.localize("CheckUpdate.Msg.IgnoreCurrent")});
    if (!answer)
        return;
    const std::optional<std::size_t> pressed = *answer;
    if (pressed == 0u) {
        m_deps.usage.recordEvent(UsageEvents::kUpgradeAction,
                                 {{UsageEvents::kActionProperty, "upgrade"}});
        openDownloadPage();
    } else if (pressed == 1u) {
        m_deps.usage.recordEvent(UsageEvents::kUpgradeAction,
                                 {{UsageEvents::kActionProperty, "ignore"}});
        // Not flushed on purpose: it reaches the disk with the next flush of the store.
        m_deps.settings.setString(SettingsKeys::ignoreVersion, version);
    } else {
        m_deps.trace.write("update announcement closed without a choice");
    }
}

void UpdatePrompts::reportUpdateResult(bool available, const std::optional<std::string>& text) {
    if (available) {
        openDownloadPage();
        return;
    }
    showAlert(text.value_or("Error"), {"OK"});
}

std::optional<std::optional<std::size_t>>
UpdatePrompts::showAlert(const std::string& message, const std::vector<std::string>& buttons) {
    // The alert waits in an event loop of its own while the menu stays usable, so a second check
    // can answer before the first alert is; one alert about updates at a time is enough.
    if (m_alertOpen) {
        m_deps.trace.write("update alert not shown: another is still open (" + message + ")");
        return std::nullopt;
    }
    m_alertOpen = true;
    const std::optional<std::size_t> pressed = m_deps.alerts.runInformational(message, buttons);
    m_alertOpen = false;
    return pressed;
}

void UpdatePrompts::openDownloadPage() {
    Expected<std::string> address = m_deps.comUtil.downloadAddress();
    if (!address) {
        m_deps.trace.write("download page not opened: " + address.error().description);
        return;
    }
    if (!m_deps.browser.open(address.value()))
        m_deps.trace.write("the browser did not open the download page");
}
