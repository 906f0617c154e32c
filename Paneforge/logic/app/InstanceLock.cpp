// InstanceLock: flock on a file beside the socket. Close-on-exec, so a relaunched Paneforge does
// not inherit the lock of the one that started it.
#include "logic/app/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Expected<std::unique_ptr<InstanceLock>> InstanceLock::tryTake(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::unique_ptr<InstanceLock>();
        return Error{"cannot lock " + path.string() + ": " + std::strerror(error)};
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(m_fd);
}
