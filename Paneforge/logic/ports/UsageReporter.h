// UsageReporter: records usage events; the caller never waits and never learns of a failure.
#pragma once

#include <map>
#include <optional>
#include <string>

class UsageReporter {
public:
    using Properties = std::map<std::string, std::string>;

    virtual ~UsageReporter() = default;
    virtual void setUserId(std::optional<std::string> userId) = 0;
    virtual void setCountryCode(std::optional<std::string> countryCode) = 0;
    // Starts analytics and crash reporting; events recorded before start are kept.
    virtual void start(const std::string& applicationSecret) = 0;
    virtual void recordEvent(const std::string& name, const Properties& properties = {}) = 0;
};
