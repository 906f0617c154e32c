// RecordingUsageReporter: keeps every recorded event in order.
#pragma once

#include "logic/ports/UsageReporter.h"

#include <vector>

class RecordingUsageReporter : public UsageReporter {
public:
    struct Event {
        std::string name;
        Properties properties;
        bool operator==(const Event&) const = default;
    };

    void setUserId(std::optional<std::string> id) override { userId = std::move(id); }
    void setCountryCode(std::optional<std::string> code) override { countryCode = std::move(code); }
    void start(const std::string& secret) override {
        started = true;
        applicationSecret = secret;
    }
    void recordEvent(const std::string& name, const Properties& properties) override {
        events.push_back({name, properties});
    }

    std::optional<std::string> userId;
    std::optional<std::string> countryCode;
    bool started = false;
    std::string applicationSecret;
    std::vector<Event> events;
};
