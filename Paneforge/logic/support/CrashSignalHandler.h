// CrashSignalHandler: on a fatal signal, writes a short report to a file fixed in advance and lets
// the signal end the process as usual. The handler calls only async-signal-safe functions.
#pragma once

#include "logic/support/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

class CrashSignalHandler {
public:
    static constexpr const char* kReportFileName = "crash-report.txt";

    // Handles SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on an alternate stack so a stack
    // overflow is reported too. Signal dispositions belong to the process, so the report file and
    // version live in process-wide buffers; a second call replaces them.
    static Expected<Done> install(const std::filesystem::path& reportFile,
                                  std::string_view version);

    // The report's text, for the next start to pick up. The file is removed once it was read.
    static Expected<std::string> takeReport(const std::filesystem::path& reportFile);
};
