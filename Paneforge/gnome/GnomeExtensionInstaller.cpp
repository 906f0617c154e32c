// GnomeExtensionInstaller: the copy goes to a fresh sibling folder first and replaces the old copy
// with a rename, so an interrupted install never leaves a half-written extension that the shell
// would load at the next log-in.
#include "gnome/GnomeExtensionInstaller.h"

#include "gnome/GnomeStringList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kShellSchema = "org.gnome.shell";
// Read by the extension's entry points (legacy/extension.js, modules/extension.js).
const char* const kProgramKey = "paneforge-program";
constexpr std::string_view kDeletedSuffix = " (deleted)";

bool holdsExtension(const fs::path& sources) {
    std::error_code error;
    return fs::is_regular_file(
        sources / "legacy" / GnomeExtensionInstaller::uuid() / "metadata.json", error);
}

} // namespace

std::string GnomeExtensionInstaller::uuid() {
    return PANEFORGE_GNOME_EXTENSION_UUID;
}

std::optional<fs::path> GnomeExtensionInstaller::findSources() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    std::vector<fs::path> candidates;
    if (!error)
        candidates.push_back(program.parent_path().parent_path() / "share" / "paneforge" /
                             "gnome-shell");
    candidates.emplace_back(PANEFORGE_GNOME_EXTENSION_INSTALL_DIR);
    candidates.emplace_back(PANEFORGE_GNOME_EXTENSION_BUILD_DIR);
    for (const fs::path& candidate : candidates)
        if (holdsExtension(candidate))
            return candidate;
    return std::nullopt;
}

Expected<fs::path> GnomeExtensionInstaller::userExtensionsFolder(const EnvironmentLookup& lookup) {
    const fs::path extensions = fs::path("gnome-shell") / "extensions";
    const char* dataHome = lookup("XDG_DATA_HOME");
    if (dataHome && fs::path(dataHome).is_absolute())
        return fs::path(dataHome) / extensions;
    const char* home = lookup("HOME");
    if (!home || !*home)
        return Error{"HOME is not set, so there is no user folder to install the GNOME Shell "
                     "extension in: set HOME (or XDG_DATA_HOME) to an absolute path"};
    if (!fs::path(home).is_absolute())
        return Error{"HOME is the relative path \"" + std::string(home) +
                     "\", so there is no user folder to install the GNOME Shell extension in: "
                     "set HOME (or XDG_DATA_HOME) to an absolute path"};
    return fs::path(home) / ".local" / "share" / extensions;
}

Expected<fs::path> GnomeExtensionInstaller::userExtensionsFolder() {
    return userExtensionsFolder([](const char* name) { return std::getenv(name); });
}

std::optional<std::string> GnomeExtensionInstaller::formFor(int shellMajorVersion) {
    if (shellMajorVersion >= 45)
        return "modules";
    if (shellMajorVersion >= 42)
        return "legacy";
    return std::nullopt;
}

std::optional<int> GnomeExtensionInstaller::parseShellVersion(const std::string& versionText) {
    static const std::regex pattern(R"(^\s*GNOME Shell (\d+)(\.|\s|$))");
    std::smatch match;
    if (!std::regex_search(versionText, match, pattern))
        return std::nullopt;
    const std::string digits = match[1].str();
    if (digits.size() > 4)
        return std::nullopt;
    return std::stoi(digits);
}

std::optional<int> GnomeExtensionInstaller::installedShellVersion() {
    QProcess process;
    process.start(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
    if (!process.waitForStarted(5000))
        return std::nullopt;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return parseShellVersion(process.readAllStandardOutput().toStdString());
}

std::optional<int> GnomeExtensionInstaller::newestDeclaredVersion(const std::string& metadataText) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(metadataText));
    std::optional<int> newest;
    for (const QJsonValue& value :
         document.object().value(QStringLiteral("shell-version")).toArray()) {
        bool isNumber = false;
        // "46" or, for a development release, "46.beta": the major version counts.
        const int major = value.toString().section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
        if (isNumber && (!newest || major > *newest))
            newest = major;
    }
    return newest;
}

std::optional<std::string> GnomeExtensionInstaller::refusalFor(int shellMajorVersion,
                                                               const std::string& metadataText) {
    const std::optional<int> newest = newestDeclaredVersion(metadataText);
    if (!newest || shellMajorVersion <= *newest)
        return std::nullopt;
    return "GNOME Shell " + std::to_string(shellMajorVersion) +
           " is newer than this Paneforge's extension is made for (up to GNOME " +
           std::to_string(*newest) +
           "), and GNOME would not load it: install a newer Paneforge, or until then use it in a "
           "KDE Plasma or X11 session.";
}

fs::path GnomeExtensionInstaller::programFromExecutableLink(const std::string& linkTarget) {
    if (linkTarget.size() > kDeletedSuffix.size() && linkTarget.ends_with(kDeletedSuffix))
        return linkTarget.substr(0, linkTarget.size() - kDeletedSuffix.size());
    return linkTarget;
}

Expected<fs::path> GnomeExtensionInstaller::runningProgram() {
    std::error_code error;
    const fs::path link = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return Error{"cannot read /proc/self/exe, so the extension cannot be told which program "
                     "Paneforge is: " +
                     error.message()};
    return programFromExecutableLink(link.string());
}

Expected<std::string>
GnomeExtensionInstaller::metadataRecordingProgram(const std::string& metadataText,
                                                  const fs::path& program) {
    QJsonParseError parseError;
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(metadataText), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Error{"the extension's metadata.json is not a JSON object"};
    if (!program.is_absolute())
        return Error{"the program to record is not an absolute path: " + program.string()};
    QJsonObject metadata = document.object();
    metadata.insert(QLatin1String(kProgramKey), QString::fromStdString(program.string()));
    return QJsonDocument(metadata).toJson(QJsonDocument::Indented).toStdString();
}

GnomeExtensionInstaller::GnomeExtensionInstaller(Folders folders, fs::path program,
                                                 const GsettingsCommand& settings)
    : m_folders(std::move(folders))
    , m_program(std::move(program))
    , m_settings(settings) {}

Expected<std::string> GnomeExtensionInstaller::installForUser() {
    const std::optional<std::filesystem::path> sources = findSources();
    if (!sources)
        return Error{"Paneforge's GNOME Shell extension is not installed with it"};
    const Expected<std::filesystem::path> userExtensions = userExtensionsFolder();
    if (!userExtensions)
        return userExtensions.error();
    const std::optional<int> shellVersion = installedShellVersion();
    if (!shellVersion)
        return Error{"GNOME Shell is not installed (gnome-shell --version gave no version)"};
    const Expected<std::filesystem::path> program = runningProgram();
    if (!program)
        return program.error();
    const GsettingsCommand settings;
    return GnomeExtensionInstaller({*sources, userExtensions.value()}, program.value(), settings)
        .install(*shellVersion);
}

Expected<std::string> GnomeExtensionInstaller::install(int shellMajorVersion) const {
    const std::optional<std::string> form = formFor(shellMajorVersion);
    if (!form)
        return Error{"GNOME Shell " + std::to_string(shellMajorVersion) +
                     " is older than Paneforge's extension supports (42 or later)"};
    const fs::path source = m_folders.sources / *form / uuid();
    std::error_code error;
    if (!fs::is_regular_file(source / "metadata.json", error))
        return Error{"Paneforge's GNOME Shell extension is missing from " + source.string()};
    std::ifstream metadata(source / "metadata.json");
    const std::string metadataText{std::istreambuf_iterator<char>(metadata), {}};
    if (std::optional<std::string> refusal = refusalFor(shellMajorVersion, metadataText))
        return Error{*refusal};
    if (Expected<Done> copied = copyExtension(source); !copied)
        return copied.error();
    Expected<std::string> enabled = enable();
    if (!enabled)
        return enabled.error();
    return "Installed Paneforge's GNOME Shell extension in " +
           (m_folders.userExtensions / uuid()).string() + " and enabled it.\n" + enabled.value() +
           "GNOME Shell loads a newly installed extension when you next log in: log out and "
           "back in, and Paneforge starts placing windows.\n";
}

Expected<Done> GnomeExtensionInstaller::copyExtension(const fs::path& source) const {
    std::error_code error;
    const fs::path destination = m_folders.userExtensions / uuid();
    const fs::path fresh =
        m_folders.userExtensions / ("." + uuid() + ".new-" + std::to_string(::getpid()));
    fs::create_directories(m_folders.userExtensions, error);
    if (error)
        return Error{"cannot create " + m_folders.userExtensions.string() + ": " + error.message()};
    fs::remove_all(fresh, error);
    fs::copy(source, fresh, fs::copy_options::recursive, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return Error{"cannot copy the extension to " + fresh.string() + ": " + error.message()};
    }
    if (Expected<Done> recorded = recordProgram(fresh); !recorded) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return recorded.error();
    }
    // A symbolic link in place of the folder (a developer's checkout) is replaced, not followed.
    if (fs::is_symlink(fs::symlink_status(destination, error)))
        fs::remove(destination, error);
    else
        fs::remove_all(destination, error);
    if (!error)
        fs::rename(fresh, destination, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        return Error{"cannot replace " + destination.string() + ": " + error.message()};
    }
    return Done{};
}

// Written into the fresh copy, before it replaces the old one: the shell never sees an
// extension without the record.
Expected<Done> GnomeExtensionInstaller::recordProgram(const fs::path& extension) const {
    const fs::path path = extension / "metadata.json";
    std::ifstream in(path);
    if (!in)
        return Error{"cannot read " + path.string()};
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    Expected<std::string> recorded = metadataRecordingProgram(text, m_program);
    if (!recorded)
        return recorded.error();
    // The copy may have kept a read-only mode from an installed package's files.
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    std::ofstream out(path, std::ios::trunc);
    out << recorded.value();
    out.close();
    if (!out)
        return Error{"cannot write " + path.string()};
    return Done{};
}

Expected<std::string> GnomeExtensionInstaller::enable() const {
    Expected<std::string> current = m_settings.get(kShellSchema, "enabled-extensions");
    if (!current)
        return current.error();
    std::optional<std::vector<std::string>> enabled = GnomeStringList::parse(current.value());
    if (!enabled)
        return Error{"cannot read the list of enabled extensions: " + current.value()};
    if (std::find(enabled->begin(), enabled->end(), uuid()) == enabled->end()) {
        enabled->push_back(uuid());
        if (Expected<Done> written = m_settings.set(kShellSchema, "enabled-extensions",
                                                    GnomeStringList::format(*enabled));
            !written)
            return written.error();
    }
    // GNOME 40 and later also keep a list of extensions the user switched off; ours leaves it.
    if (Expected<std::string> text = m_settings.get(kShellSchema, "disabled-extensions")) {
        if (std::optional<std::vector<std::string>> disabled =
                GnomeStringList::parse(text.value())) {
            const auto end = std::remove(disabled->begin(), disabled->end(), uuid());
            if (end != disabled->end()) {
                disabled->erase(end, disabled->end());
                if (Expected<Done> written = m_settings.set(kShellSchema, "disabled-extensions",
                                                            GnomeStringList::format(*disabled));
                    !written)
                    return written.error();
            }
        }
    }
    std::string notes;
    if (Expected<std::string> off = m_settings.get(kShellSchema, "disable-user-extensions");
        off && off.value() == "true")
        notes = "Extensions are switched off in GNOME as a whole: switch them on in the "
                "Extensions application, or Paneforge's extension will not run.\n";
    return notes;
}
