// TraceLog: the debug trace; writes nowhere unless enabled (PANEFORGE_TRACE=1 sends it to stderr).
#pragma once

#include <ostream>
#include <string>

class TraceLog {
public:
    // A disabled log; composing a line costs the caller nothing but the check of enabled().
    TraceLog() = default;
    explicit TraceLog(std::ostream& sink)
        : m_sink(&sink) {}

    // Enabled on stderr when the environment variable PANEFORGE_TRACE is "1".
    static TraceLog fromEnvironment();

    bool enabled() const { return m_sink != nullptr; }
    void write(const std::string& line) const;

private:
    std::ostream* m_sink = nullptr;
};
