// UpdatePrompts: what the user sees of an update check, at start-up (only a new version, which can
// be ignored for good) and from the menu (every outcome). Sends nothing itself but through ComUtil.
#pragma once

#include "logic/services/ComUtil.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alerts;
class Browser;
class SettingsStore;
class TraceLog;
class UsageReporter;

class UpdatePrompts {
public:
    struct Dependencies {
        ComUtil& comUtil;
        SettingsStore& settings;
        UsageReporter& usage;
        Alerts& alerts;
        Browser& browser;
        TextLookup localize;
        const TraceLog& trace;
    };

    explicit UpdatePrompts(Dependencies dependencies);
    UpdatePrompts(const UpdatePrompts&) = delete;
    UpdatePrompts& operator=(const UpdatePrompts&) = delete;

    // The last step of start-up: a check whose reply goes to announceNewVersion.
    void checkAtStartup();
    // The menu's update command: a check whose reply goes to reportUpdateResult.
    void checkFromMenu();

    // Start-up reply: silent unless a version is offered that the user has not ignored; then
    // "OK" records the upgrade and opens the download page, the second button ignores it.
    void announceNewVersion(bool available, const std::optional<std::string>& text);
    // Menu reply: opens the download page at once, or shows the message.
    void reportUpdateResult(bool available, const std::optional<std::string>& text);

private:
    void openDownloadPage();
    // The button pressed, or nothing at all when another update alert is still open.
    std::optional<std::optional<std::size_t>> showAlert(const std::string& message,
                                                        const std::vector<std::string>& buttons);

    Dependencies m_deps;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_alertOpen = false;
};
