// TraceLog: one line per call, flushed so a crash loses nothing already traced.
#include "logic/support/TraceLog.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

TraceLog TraceLog::fromEnvironment() {
    const char* value = std::getenv("PANEFORGE_TRACE");
    if (value != nullptr && std::strcmp(value, "1") == 0)
        return TraceLog(std::cerr);
    return TraceLog();
}

void TraceLog::write(const std::string& line) const {
    if (m_sink == nullptr)
        return;
    *m_sink << "[paneforge] " << line << '\n';
    m_sink->flush();
}
