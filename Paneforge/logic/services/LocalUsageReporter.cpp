// LocalUsageReporter: appends are small and happen on the main thread; delivery goes through the
// asynchronous HttpClient. Delivered lines leave the outbox only when the collector accepted them
// ({"code": 0}), so nothing is lost to a failed upload.
#include "logic/services/LocalUsageReporter.h"

#include "logic/support/CrashSignalHandler.h"
#include "logic/support/TraceLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's content by writing a neighbour and renaming it over the file.
bool replaceContent(const fs::path& file, const std::string& content) {
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
}

} // namespace

LocalUsageReporter::LocalUsageReporter(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

LocalUsageReporter::~LocalUsageReporter() = default;

fs::path LocalUsageReporter::defaultFolder() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (stateHome != nullptr && *stateHome == '/') {
        base = stateHome;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "/") / ".local" / "state";
    }
    return base / "com.brightfen.Paneforge";
}

void LocalUsageReporter::setUserId(std::optional<std::string> userId) {
    m_userId = std::move(userId);
}

void LocalUsageReporter::setCountryCode(std::optional<std::string> countryCode) {
    m_countryCode = std::move(countryCode);
}

std::string LocalUsageReporter::timestamp() const {
    using namespace std::chrono;
    const system_clock::time_point now = m_deps.now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char withMillis[40];
    std::snprintf(withMillis, sizeof withMillis, "%s.%03dZ", text, static_cast<int>(millis));
    return withMillis;
}

void LocalUsageReporter::start(const std::string& applicationSecret) {
    if (m_started)
        return;
    m_started = true;
    m_applicationSecret = applicationSecret;
    const fs::path& folder = m_deps.options.folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    if (ec)
        m_deps.trace.write("usage: cannot create " + folder.string() + ": " + ec.message());

    const fs::path crashFile = folder / CrashSignalHandler::kReportFileName;
    if (Expected<std::string> report = CrashSignalHandler::takeReport(crashFile)) {
        nlohmann::json line{{"crash", report.value()}, {"time", timestamp()}};
        if (m_userId)
            line["userId"] = *m_userId;
        append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (m_deps.options.installCrashHandler) {
        if (Expected<Done> installed =
                CrashSignalHandler::install(crashFile, m_deps.options.version);
            !installed)
            m_deps.trace.write("usage: crash reports are off: " + installed.error().description);
    }

    std::vector<std::string> pending = std::move(m_pending);
    m_pending.clear();
    for (const std::string& line : pending)
        append(line);
    deliver();
}

void LocalUsageReporter::recordEvent(const std::string& name, const Properties& properties) {
    nlohmann::json line{{"name", name}, {"properties", properties}, {"time", timestamp()}};
    if (m_userId)
        line["userId"] = *m_userId;
    if (m_countryCode)
        line["countryCode"] = *m_countryCode;
    // Property texts come from Paneforge itself, but a stray byte must not lose the event.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!m_started) {
        m_pending.push_back(std::move(text));
        return;
    }
    append(text);
    deliver();
}

void LocalUsageReporter::append(const std::string& line) {
    const fs::path log = m_deps.options.folder / kLogFileName;
    if (sizeOf(log) + line.size() + 1 > m_deps.options.maxLogBytes) {
        std::error_code ec;
        fs::rename(log, m_deps.options.folder / kRotatedLogFileName, ec);
    }
    appendLine(log, line);
    if (!m_deps.options.collectorAddress.empty()) {
        appendLine(m_deps.options.folder / kOutboxFileName, line);
        trimOutbox();
    }
}

void LocalUsageReporter::appendLine(const fs::path& file, const std::string& line) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << '\n';
    if (!out)
        m_deps.trace.write("usage: cannot append to " + file.string());
}

void LocalUsageReporter::trimOutbox() {
    const fs::path outbox = m_deps.options.folder / kOutboxFileName;
    if (sizeOf(outbox) <= m_deps.options.maxOutboxBytes)
        return;
    const std::string content = readAll(outbox);
    // A batch that is out keeps its place at the front: its reply removes exactly that prefix.
    const std::size_t inFlight = std::min(m_inFlightBytes, content.size());
    const std::string_view rest = std::string_view(content).substr(inFlight);
    // Of the rest, keep the newest half of the bound, starting at a line boundary.
    const std::size_t keep = m_deps.options.maxOutboxBytes / 2;
    std::string_view kept;
    if (rest.size() > keep) {
        const std::size_t cut = rest.find('\n', rest.size() - keep);
        kept = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    } else {
        kept = rest;
    }
    m_deps.trace.write("usage: the collector is unreachable; dropped the oldest " +
                       std::to_string(rest.size() - kept.size()) + " bytes of events");
    replaceContent(outbox, content.substr(0, inFlight) + std::string(kept));
}

void LocalUsageReporter::deliver() {
    if (m_deps.options.collectorAddress.empty() || !m_started || m_inFlightBytes > 0)
        return;
    const fs::path outbox = m_deps.options.folder / kOutboxFileName;
    std::ifstream in(outbox, std::ios::binary);
    if (!in)
        return;
    std::string batch;
    std::string line;
    while (std::getline(in, line)) {
        if (!batch.empty() && batch.size() + line.size() + 1 > m_deps.options.maxBatchBytes)
            break;
        batch += line;
        batch += '\n';
    }
    if (batch.empty())
        return;
    m_inFlightBytes = batch.size();
    std::weak_ptr<bool> alive = m_alive;
    m_deps.http.send(HttpMethod::post, m_deps.options.collectorAddress,
                     {{"appSecret", m_applicationSecret}, {"events", batch}},
                     [this, alive](HttpReply reply) {
                         if (!alive.expired())
                             onDelivered(std::move(reply));
                     });
}

void LocalUsageReporter::onDelivered(HttpReply reply) {
    const std::size_t delivered = m_inFlightBytes;
    m_inFlightBytes = 0;
    const bool accepted = reply && reply.value().is_object() && reply.value().contains("code") &&
                          reply.value()["code"].is_number_integer() &&
                          reply.value()["code"].get<std::int64_t>() == 0;
    if (!accepted) {
        // Kept on disk; the next recorded event or the next start tries again.
        m_deps.trace.write(
            "usage: the collector did not accept the events: " +
            (reply ? reply.value()
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                         .substr(0, 200)
                   : reply.error().description));
        return;
    }
    const fs::path outbox = m_deps.options.folder / kOutboxFileName;
    const std::string content = readAll(outbox);
    replaceContent(outbox, delivered < content.size() ? content.substr(delivered) : std::string());
    trimOutbox();
    deliver();
}
