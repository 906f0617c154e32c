// ExcludedApplications: the applications whose windows Paneforge leaves alone, kept in the
// settings as one identifier per line (the WM_CLASS class on X11, the app id on Wayland). Read
// from the settings at each use, never cached.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// An application with a window open, as the list of applications to leave alone offers it.
struct RunningApplication {
    std::string identifier;
    // The title of one of its windows, so the user can tell which application it is.
    std::string windowTitle;
};

class ExcludedApplications {
public:
    explicit ExcludedApplications(SettingsStore& settings)
        : m_settings(settings) {}

    std::vector<std::string> list() const;
    bool contains(std::string_view identifier) const;
    // False when the identifier is empty, holds a control character or is listed already.
    bool add(std::string_view identifier);
    bool remove(std::string_view identifier);

    // The stored text's lines, blanks dropped; what list() parses.
    static std::vector<std::string> parse(std::string_view text);
    static bool isUsable(std::string_view identifier);

private:
    void store(const std::vector<std::string>& identifiers);

    SettingsStore& m_settings;
};
