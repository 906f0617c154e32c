// XdgAutostart: the entry is written to a temporary file and renamed into place, so a session
// starting at that moment never reads half an entry.
#include "logic/settings/XdgAutostart.h"

#include "logic/settings/DesktopEntry.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

Error systemError(const std::string& what, const std::filesystem::path& path, int code) {
    return Error{what + " " + path.string() + ": " + std::strerror(code)};
}

bool isSafeIdentifier(const std::string& identifier) {
    if (identifier.empty() || identifier.front() == '.')
        return false;
    for (char c : identifier)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

XdgAutostart::XdgAutostart(std::filesystem::path autostartFolder, std::filesystem::path executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable)) {}

std::filesystem::path XdgAutostart::defaultFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return std::filesystem::path(configHome) / "autostart";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".config" / "autostart";
}

std::filesystem::path XdgAutostart::entryPath(const std::string& identifier) const {
    return m_folder / (identifier + ".desktop");
}

Expected<Done> XdgAutostart::setEnabled(const std::string& identifier, bool enabled) {
    // The identifier becomes a file name: nothing in it may leave the autostart folder.
    if (!isSafeIdentifier(identifier))
        return Error{"not a usable login item identifier: " + identifier};
    const std::filesystem::path entry = entryPath(identifier);

    if (!enabled) {
        if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
            return systemError("could not remove", entry, errno);
        return Done{};
    }

    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec)
        return Error{"could not create " + m_folder.string() + ": " + ec.message()};

    const std::string text = DesktopEntry::autostartEntry(
        "Paneforge", "Arrange windows with shortcuts and drags", m_executable.string());
    const std::filesystem::path temporary = m_folder / ("." + identifier + ".desktop.tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError("could not write", temporary, errno);
    std::size_t written = 0;
    int failure = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), entry.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return systemError("could not write", entry, failure);
    }
    return Done{};
}
