// CrashSignalHandler: everything the handler needs is prepared at install time; inside the handler
// only open, write, close, clock_gettime, getpid and raise run (POSIX async-signal-safe list).
#include "logic/support/CrashSignalHandler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kVersionCapacity = 64;
constexpr std::size_t kMaxReportBytes = 16 * 1024;
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Written only by install(), read only by the handler.
char g_reportPath[kPathCapacity];
char g_version[kVersionCapacity];
alignas(16) char g_alternateStack[64 * 1024];

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void writeText(int fd, const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            text += written;
            length -= static_cast<std::size_t>(written);
        }
    }
}

void writeNumber(int fd, long long number) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* cursor = end;
    *--cursor = '\0';
    const bool negative = number < 0;
    unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(number)
                                        : static_cast<unsigned long long>(number);
    do {
        *--cursor = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative)
        *--cursor = '-';
    writeText(fd, cursor);
}

extern "C" void onFatalSignal(int signal) {
    const int savedErrno = errno;
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        writeText(fd, "Paneforge ended on a fatal signal\nsignal: ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, signalName(signal));
        writeText(fd, ")\nversion: ");
        writeText(fd, g_version);
        writeText(fd, "\npid: ");
        writeNumber(fd, ::getpid());
        writeText(fd, "\ntime: ");
        writeNumber(fd, static_cast<long long>(now.tv_sec));
        writeText(fd, "\n");
        ::close(fd);
    }
    errno = savedErrno;
    // SA_RESETHAND restored the default action; the signal ends the process once we return.
    ::raise(signal);
}

} // namespace

Expected<Done> CrashSignalHandler::install(const std::filesystem::path& reportFile,
                                           std::string_view version) {
    const std::string path = reportFile.string();
    if (path.size() >= kPathCapacity)
        return Error{"the crash report path is too long"};
    std::memcpy(g_reportPath, path.c_str(), path.size() + 1);
    const std::size_t versionLength = std::min(version.size(), kVersionCapacity - 1);
    std::memcpy(g_version, version.data(), versionLength);
    g_version[versionLength] = '\0';

    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    if (::sigaltstack(&alternate, nullptr) != 0)
        return Error{std::string("sigaltstack: ") + std::strerror(errno)};

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : kFatalSignals) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return Error{std::string("sigaction: ") + std::strerror(errno)};
    }
    return Done{};
}

Expected<std::string> CrashSignalHandler::takeReport(const std::filesystem::path& reportFile) {
    std::ifstream in(reportFile, std::ios::binary);
    if (!in)
        return Error{"no crash report"};
    std::string text(kMaxReportBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    std::error_code ignored;
    std::filesystem::remove(reportFile, ignored);
    return text;
}
