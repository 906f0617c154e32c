// StoredFile: the POSIX calls behind an atomic write; descriptors owned for the write's duration.
#include "logic/settings/StoredFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int fd)
        : m_fd(fd) {}
    ~OwnedDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Error errnoError(const std::string& what) {
    return Error{what + ": " + std::strerror(errno)};
}

std::string asideTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

StoredFile::StoredFile(std::filesystem::path file, std::uintmax_t maxSize, std::ostream& warnings)
    : m_file(std::move(file))
    , m_maxSize(maxSize)
    , m_warnings(warnings) {}

void StoredFile::removeAbandonedTemporaryFiles() const {
    std::error_code ec;
    const std::string prefix = "." + m_file.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(m_file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            std::filesystem::remove(entry.path(), ec);
    }
}

std::filesystem::path StoredFile::writtenFile() const {
    // Followed by hand, link by link: the target may not exist yet (a link into a fresh
    // dotfiles checkout), which std::filesystem::canonical refuses.
    std::filesystem::path path = m_file;
    std::error_code ec;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(path, ec); ++depth) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.lexically_normal();
}

StoredFile::Contents StoredFile::readAtStart() const {
    Contents contents;
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec))
        return contents;
    contents.size = std::filesystem::file_size(m_file, ec);
    if (ec) {
        // Not a regular file (a folder, say): its size is no size at all.
        contents.state = Contents::State::notAFile;
        contents.reason = ec.message();
        return contents;
    }
    if (contents.size > m_maxSize) {
        contents.state = Contents::State::tooLarge;
        return contents;
    }
    const OwnedDescriptor fd(::open(m_file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        contents.state = Contents::State::unreadable;
        contents.reason = std::strerror(errno);
        return contents;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        contents.text.append(buffer, static_cast<std::size_t>(n));
        // It may grow while we read.
        if (contents.text.size() > m_maxSize)
            break;
    }
    contents.state = Contents::State::text;
    return contents;
}

std::optional<std::string> StoredFile::readNow() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_file, ec);
    if (ec || size > m_maxSize)
        return std::nullopt;
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool StoredFile::beginUnusableWarning(const Contents& contents, std::string_view fileNoun,
                                      std::string_view contentNoun) const {
    switch (contents.state) {
    case Contents::State::notAFile:
        m_warnings << "paneforge: the " << fileNoun << " " << m_file << " cannot be read ("
                   << contents.reason << ")";
        return true;
    case Contents::State::tooLarge:
        m_warnings << "paneforge: the " << fileNoun << " " << m_file << " is too large to be "
                   << contentNoun << " (" << contents.size << " bytes)";
        return true;
    default:
        return false;
    }
}

// A damaged file is never overwritten without a copy: the user may want what was in it.
std::optional<std::filesystem::path> StoredFile::keepAside(bool move,
                                                           std::string_view afterMove) const {
    std::filesystem::path aside = m_file;
    aside += ".damaged-" + asideTimestamp();
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = m_file;
        aside += ".damaged-" + asideTimestamp() + "-" + std::to_string(n);
    }
    // A link is left in place (its target is what gets replaced at the next write), so the
    // damaged text is copied rather than moved.
    if (move && !std::filesystem::is_symlink(m_file, ec))
        std::filesystem::rename(m_file, aside, ec);
    else
        std::filesystem::copy_file(writtenFile(), aside, ec);
    if (ec) {
        m_warnings << "; it could not be kept aside (" << ec.message() << ")" << std::endl;
        return std::nullopt;
    }
    m_warnings << "; it was kept as " << aside << (move ? afterMove : std::string_view())
               << std::endl;
    return aside;
}

Expected<Done> StoredFile::writeAtomically(const std::string& text) const {
    std::error_code ec;
    // Through a symbolic link to the file it names: replacing the link by a file would cut a
    // dotfiles repository off its settings. The temporary file lives beside the target, so the
    // rename stays within one file system.
    const std::filesystem::path target = writtenFile();
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Error{"cannot create " + folder.string() + ": " + ec.message()};

    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    OwnedDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0)
        return errnoError("cannot create a temporary file in " + folder.string());
    const std::string temporary = pattern;
    auto removeTemporary = [&](Error error) -> Expected<Done> {
        ::unlink(temporary.c_str());
        return error;
    };
    if (::fchmod(fd.get(), 0600) != 0)
        return removeTemporary(errnoError("chmod"));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return removeTemporary(errnoError("write"));
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return removeTemporary(errnoError("fsync"));
    if (::close(fd.release()) != 0)
        return removeTemporary(errnoError("close"));
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return removeTemporary(errnoError("rename"));
    // The rename itself must reach the disk, or a crash can bring the old file back.
    OwnedDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return Done{};
}
