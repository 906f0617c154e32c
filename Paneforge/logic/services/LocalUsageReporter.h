// LocalUsageReporter: keeps usage events as JSON lines in a bounded, rotated log on this machine
// and, only when a collector address is configured, delivers them in batches. Never blocks on the
// network and never writes the application secret anywhere.
#pragma once

#include "logic/ports/HttpClient.h"
#include "logic/ports/UsageReporter.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TraceLog;

class LocalUsageReporter : public UsageReporter {
public:
    static constexpr const char* kLogFileName = "events.jsonl";
    static constexpr const char* kRotatedLogFileName = "events.1.jsonl";
    static constexpr const char* kOutboxFileName = "outbox.jsonl";

    struct Options {
        // $XDG_STATE_HOME/com.brightfen.Paneforge in the program.
        std::filesystem::path folder;
        // Empty: nothing is ever sent and no outbox is kept.
        std::string collectorAddress;
        std::string version;
        // The log rotates past this size; one rotated copy is kept.
        std::uintmax_t maxLogBytes = 512 * 1024;
        // Undelivered events beyond this are dropped, oldest first.
        std::uintmax_t maxOutboxBytes = 1024 * 1024;
        std::size_t maxBatchBytes = 128 * 1024;
        // Off in tests: signal handlers belong to the whole process.
        bool installCrashHandler = true;
    };

    struct Dependencies {
        HttpClient& http;
        const TraceLog& trace;
        std::function<std::chrono::system_clock::time_point()> now;
        Options options;
    };

    explicit LocalUsageReporter(Dependencies dependencies);
    ~LocalUsageReporter() override;
    LocalUsageReporter(const LocalUsageReporter&) = delete;
    LocalUsageReporter& operator=(const LocalUsageReporter&) = delete;

    // $XDG_STATE_HOME (default ~/.local/state) / com.brightfen.Paneforge
    static std::filesystem::path defaultFolder();

    void setUserId(std::optional<std::string> userId) override;
    void setCountryCode(std::optional<std::string> countryCode) override;
    // Creates the folder, picks up the report of a crash of the previous run, installs the crash
    // handler, writes the events recorded so far and starts delivery.
    void start(const std::string& applicationSecret) override;
    void recordEvent(const std::string& name, const Properties& properties = {}) override;

    bool isDelivering() const { return m_inFlightBytes > 0; }

private:
    std::string timestamp() const;
    void append(const std::string& line);
    void appendLine(const std::filesystem::path& file, const std::string& line);
    void trimOutbox();
    void deliver();
    void onDelivered(HttpReply reply);

    Dependencies m_deps;
    std::optional<std::string> m_userId;
    std::optional<std::string> m_countryCode;
    std::string m_applicationSecret;
    bool m_started = false;
    std::vector<std::string> m_pending; // lines recorded before start
    std::size_t m_inFlightBytes = 0;    // the outbox prefix currently being delivered
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
