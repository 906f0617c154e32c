// GnomeExtensionInstaller: puts Paneforge's GNOME Shell extension into the user's extensions
// folder, in the form the installed GNOME Shell loads, with the path of the program that installs
// it recorded, and enables it without touching the user's other extensions. Does not talk to the
// running shell: on Wayland a shell loads a newly installed extension only at the next log-in.
#pragma once

#include "gnome/GsettingsCommand.h"
#include "logic/support/Expected.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class GnomeExtensionInstaller {
public:
    struct Folders {
        // Holds legacy/<uuid> and modules/<uuid>.
        std::filesystem::path sources;
        // The user's $XDG_DATA_HOME/gnome-shell/extensions.
        std::filesystem::path userExtensions;
    };

    static std::string uuid();
    // The installed copy next to the program, else the configured install folder, else the
    // build tree's; none when no copy exists.
    static std::optional<std::filesystem::path> findSources();
    using EnvironmentLookup = std::function<const char*(const char* name)>;
    // $XDG_DATA_HOME/gnome-shell/extensions, or ~/.local/share/gnome-shell/extensions when
    // XDG_DATA_HOME is unset or relative (the base directory specification says to ignore a
    // relative one); an error when HOME is unset or relative, since a relative folder would
    // put the extension under whatever folder the command runs in.
    static Expected<std::filesystem::path> userExtensionsFolder(const EnvironmentLookup& lookup);
    static Expected<std::filesystem::path> userExtensionsFolder();
    // "legacy" for GNOME Shell 42 to 44, "modules" for 45 and later, none for older shells.
    static std::optional<std::string> formFor(int shellMajorVersion);
    // The major version from `gnome-shell --version` ("GNOME Shell 43.9" gives 43).
    static std::optional<int> parseShellVersion(const std::string& versionText);
    static std::optional<int> installedShellVersion();
    // The newest GNOME Shell version a form's metadata.json declares; none when it declares none
    // or cannot be read.
    static std::optional<int> newestDeclaredVersion(const std::string& metadataText);
    // Why the extension of that metadata would not run on this shell, in one sentence for the
    // user; none when it would. GNOME refuses, without a word, an extension that does not
    // declare the running version.
    static std::optional<std::string> refusalFor(int shellMajorVersion,
                                                 const std::string& metadataText);

    // The real path of the running program, as the extension reads it from /proc/PID/exe of
    // Paneforge's process.
    static Expected<std::filesystem::path> runningProgram();
    // A program replaced on disk while it runs (a package upgrade) reads "PATH (deleted)" in
    // /proc: the program to record is PATH, where the new copy is.
    static std::filesystem::path programFromExecutableLink(const std::string& linkTarget);
    // The extension's metadata.json with the program recorded in it ("paneforge-program"): the
    // extension answers only an owner of Paneforge's bus name whose process runs that program.
    static Expected<std::string> metadataRecordingProgram(const std::string& metadataText,
                                                          const std::filesystem::path& program);

    // Installs the extension for the user who runs Paneforge, for the installed shell, to answer
    // the running program: from the command line and from the guide on GNOME.
    static Expected<std::string> installForUser();

    // program: the absolute, real path of the Paneforge the extension is to answer.
    GnomeExtensionInstaller(Folders folders, std::filesystem::path program,
                            const GsettingsCommand& settings);

    // On success: the lines to show the user (where it went, that it is enabled, what is left).
    Expected<std::string> install(int shellMajorVersion) const;

private:
    Expected<Done> copyExtension(const std::filesystem::path& source) const;
    Expected<std::string> enable() const;

    Expected<Done> recordProgram(const std::filesystem::path& extension) const;

    Folders m_folders;
    std::filesystem::path m_program;
    const GsettingsCommand& m_settings;
};
