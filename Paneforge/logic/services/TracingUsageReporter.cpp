// TracingUsageReporter: one trace line per event.
#include "logic/services/TracingUsageReporter.h"

void TracingUsageReporter::recordEvent(const std::string& name, const Properties& properties) {
    if (!m_trace.enabled())
        return;
    std::string line = "usage event " + name;
    for (const auto& [key, value] : properties)
        line += " " + key + "=" + value;
    m_trace.write(line);
}
