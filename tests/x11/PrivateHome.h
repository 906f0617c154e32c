// PrivateHome: a home of the test's own for the Paneforge it starts. Configuration, state and
// runtime folders in a temporary folder, the XDG variables pointing there, English, no desktop
// named (the rig runs the window manager alone), and the maker's services out of reach on a
// closed port, so start-up goes on without them. A test that needs a desktop's name or a service
// sets its own variable afterwards.
#pragma once

#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class PrivateHome {
public:
    static constexpr const char* kUnreachable = "http://127.0.0.1:9/";

    explicit PrivateHome(const std::string& settingsJson) {
        std::filesystem::create_directories(configFolder());
        std::filesystem::create_directories(path() / "state");
        std::filesystem::create_directories(path() / "run");
        std::filesystem::permissions(path() / "run", std::filesystem::perms::owner_all);
        std::ofstream(configFolder() / "settings.json") << settingsJson;
        setenv("XDG_CONFIG_HOME", (path() / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (path() / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (path() / "run").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        setenv("LANGUAGE", "en", 1);
        for (const char* variable : {"PANEFORGE_API_BASE_ADDRESS", "PANEFORGE_REPORT_BASE_ADDRESS"})
            setenv(variable, kUnreachable, 1);
        setenv("PANEFORGE_USAGE_COLLECTOR_ADDRESS", "", 1);
    }

    const std::filesystem::path& path() const { return m_folder.path(); }
    std::filesystem::path configFolder() const { return path() / "config/com.brightfen.Paneforge"; }

private:
    TemporaryFolder m_folder;
};
