// XdgAutostart: launch at login as an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop, that starts the given executable. Writes and
// removes only that one file.
#pragma once

#include "logic/ports/LoginItemService.h"

#include <filesystem>

class XdgAutostart : public LoginItemService {
public:
    XdgAutostart(std::filesystem::path autostartFolder, std::filesystem::path executable);

    // $XDG_CONFIG_HOME/autostart, with ~/.config when the variable is unset or not absolute.
    static std::filesystem::path defaultFolder();

    Expected<Done> setEnabled(const std::string& identifier, bool enabled) override;

    std::filesystem::path entryPath(const std::string& identifier) const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_executable;
};
