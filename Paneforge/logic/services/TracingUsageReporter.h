// TracingUsageReporter: writes usage events to the trace log and sends them nowhere; stands in
// until the real usage log is wired in.
#pragma once

#include "logic/ports/UsageReporter.h"
#include "logic/support/TraceLog.h"

class TracingUsageReporter : public UsageReporter {
public:
    explicit TracingUsageReporter(const TraceLog& trace)
        : m_trace(trace) {}
    void setUserId(std::optional<std::string>) override {}
    void setCountryCode(std::optional<std::string>) override {}
    void start(const std::string&) override {}
    void recordEvent(const std::string& name, const Properties& properties) override;

private:
    const TraceLog& m_trace;
};
