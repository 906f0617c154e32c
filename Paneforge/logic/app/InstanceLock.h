// InstanceLock: the exclusive lock that makes one Paneforge per user and display. Taken before
// Paneforge touches anything else and held until the process ends; the kernel lets go of it
// when the process dies, so a crash never leaves a stale lock behind.
#pragma once

#include "logic/support/Expected.h"

#include <filesystem>
#include <memory>

class InstanceLock {
public:
    // The lock, or nullptr when another process holds it; an error when the lock file cannot be
    // opened at all.
    static Expected<std::unique_ptr<InstanceLock>> tryTake(const std::filesystem::path& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd)
        : m_fd(fd) {}
    int m_fd;
};
