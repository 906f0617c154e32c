// The local usage log, its bounds, delivery to a collector and crash reports.
#include "logic/services/LocalUsageReporter.h"

#include "ScriptedHttpClient.h"
#include "TemporaryFolder.h"
#include "logic/support/CrashSignalHandler.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "9D2C0A4E-7B1F-4C3A-8E5D-6F0A1B2C3D4E";

std::vector<nlohmann::json> readLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LocalUsageReporterTest : public testing::Test {
protected:
    LocalUsageReporter& reporter() {
        if (!m_reporter)
            m_reporter = std::make_unique<LocalUsageReporter>(
                LocalUsageReporter::Dependencies{http, trace,
                                                 [] {
                                                     return std::chrono::system_clock::time_point(
                                                         std::chrono::milliseconds(1765650000123));
                                                 },
                                                 options});
        return *m_reporter;
    }
    fs::path log() const { return options.folder / LocalUsageReporter::kLogFileName; }
    fs::path outbox() const { return options.folder / LocalUsageReporter::kOutboxFileName; }

    TemporaryFolder temporary;
    ScriptedHttpClient http;
    TraceLog trace;
    LocalUsageReporter::Options options{temporary.path() / "state" / "com.brightfen.Paneforge", "",
                                        "1.0"};
    void SetUp() override { options.installCrashHandler = false; }
    void withCollector() { options.collectorAddress = "https://collector.example.org/events"; }

private:
    std::unique_ptr<LocalUsageReporter> m_reporter;
};

TEST_F(LocalUsageReporterTest, EventsBecomeJsonLinesWithNamePropertiesTimeAndUser) {
    reporter().setUserId("0B1E2F3A-0000-4000-8000-00000000ABCD");
    reporter().setCountryCode("de");
    reporter().recordEvent("App_Launch");
    reporter().start(kSecret);
    reporter().recordEvent("ChangeWindow", {{"position", "left1_3"}});

    const std::vector<nlohmann::json> lines = readLines(log());
    ASSERT_EQ(lines.size(), 2u) << "an event recorded before start is kept";
    EXPECT_EQ(lines[0]["name"], "App_Launch");
    EXPECT_EQ(lines[0]["properties"], nlohmann::json::object());
    EXPECT_EQ(lines[1]["name"], "ChangeWindow");
    EXPECT_EQ(lines[1]["properties"], (nlohmann::json{{"position", "left1_3"}}));
    EXPECT_EQ(lines[1]["time"], "2025-12-13T18:20:00.123Z");
    EXPECT_EQ(lines[1]["userId"], "0B1E2F3A-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(lines[1]["countryCode"], "de");
    EXPECT_EQ(fs::status(options.folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(LocalUsageReporterTest, WithoutACollectorNothingIsSentAndNoOutboxKept) {
    reporter().start(kSecret);
    for (int i = 0; i < 5; ++i)
        reporter().recordEvent("ChangeWindow", {{"position", "tileAll"}});
    EXPECT_TRUE(http.requests.empty());
    EXPECT_FALSE(fs::exists(outbox()));
}

TEST_F(LocalUsageReporterTest, TheLogRotatesAndStaysBounded) {
    options.maxLogBytes = 4096;
    reporter().start(kSecret);
    for (int i = 0; i < 500; ++i)
        reporter().recordEvent("ChangeWindow", {{"position", "bottomRight"}});
    const fs::path rotated = options.folder / LocalUsageReporter::kRotatedLogFileName;
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_LE(fs::file_size(log()), 4096u);
    EXPECT_LE(fs::file_size(rotated), 4096u);
    EXPECT_EQ(std::distance(fs::directory_iterator(options.folder), fs::directory_iterator()), 2);
    // Every line of both files is still a whole event.
    EXPECT_FALSE(readLines(rotated).empty());
    EXPECT_FALSE(readLines(log()).empty());
}

TEST_F(LocalUsageReporterTest, ABatchLeavesTheOutboxOnlyWhenTheCollectorAcceptsIt) {
    withCollector();
    reporter().recordEvent("App_Launch");
    EXPECT_TRUE(http.requests.empty()) << "nothing goes out before start";
    reporter().start(kSecret);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].method, HttpMethod::post);
    EXPECT_EQ(http.requests[0].address, "https://collector.example.org/events");
    EXPECT_EQ(http.requests[0].parameters.at("appSecret"), kSecret);

    // While a batch is out, new events wait for it.
    reporter().recordEvent("ChangeWindow", {{"position", "left"}});
    reporter().recordEvent("ChangeWindow", {{"position", "right"}});
    EXPECT_EQ(http.requests.size(), 1u);

    http.fail("Connection refused");
    EXPECT_EQ(readLines(outbox()).size(), 3u) << "a failed delivery keeps every event";

    reporter().recordEvent("ChangeWindow", {{"position", "top"}});
    ASSERT_EQ(http.requests.size(), 2u) << "the next event tries again with everything pending";
    EXPECT_EQ(std::count(http.requests[1].parameters.at("events").begin(),
                         http.requests[1].parameters.at("events").end(), '\n'),
              4);
    reporter().recordEvent("ChangeWindow", {{"position", "bottom"}});
    http.answerJson("{\"code\":1}");
    EXPECT_EQ(readLines(outbox()).size(), 5u) << "a refusal keeps every event";

    reporter().recordEvent("ChangeWindow", {{"position", "center"}});
    ASSERT_EQ(http.requests.size(), 3u);
    reporter().recordEvent("ChangeWindow", {{"position", "fullScreen"}});
    http.answerJson("{\"code\":0}");
    // The accepted six are gone; the one recorded meanwhile goes out at once.
    const std::vector<nlohmann::json> left = readLines(outbox());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["properties"]["position"], "fullScreen");
    ASSERT_EQ(http.requests.size(), 4u);
    http.answerJson("{\"code\":0}");
    EXPECT_TRUE(readLines(outbox()).empty());
    EXPECT_EQ(http.requests.size(), 4u);
}

TEST_F(LocalUsageReporterTest, PendingEventsOfAnEarlierRunAreDeliveredAtStart) {
    withCollector();
    options.maxBatchBytes = 200;
    fs::create_directories(options.folder);
    {
        std::ofstream out(outbox());
        for (int i = 0; i < 6; ++i)
            out << nlohmann::json{{"name", "ChangeWindow"}, {"index", i}}.dump() << '\n';
    }
    reporter().start(kSecret);
    int batches = 0;
    while (!http.outstanding.empty()) {
        const std::string& events = http.requests.back().parameters.at("events");
        EXPECT_LE(events.size(), 200u);
        EXPECT_EQ(events.back(), '\n');
        http.answerJson("{\"code\":0}");
        ++batches;
    }
    EXPECT_GT(batches, 1) << "small batches";
    EXPECT_TRUE(readLines(outbox()).empty());
}

TEST_F(LocalUsageReporterTest, AnUnreachableCollectorCannotGrowTheOutboxWithoutBound) {
    withCollector();
    options.maxOutboxBytes = 8192;
    reporter().start(kSecret);
    for (int i = 0; i < 400; ++i) {
        reporter().recordEvent("ChangeWindow", {{"position", std::to_string(i)}});
        if (!http.outstanding.empty())
            http.fail("Network unreachable");
    }
    EXPECT_LE(fs::file_size(outbox()), 8192u);
    const std::vector<nlohmann::json> kept = readLines(outbox());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back()["properties"]["position"], "399") << "the newest events are kept";
}

TEST_F(LocalUsageReporterTest, TheOutboxStaysBoundedWhileABatchIsOut) {
    withCollector();
    options.maxOutboxBytes = 8192;
    reporter().start(kSecret);
    reporter().recordEvent("App_Launch");
    ASSERT_EQ(http.outstanding.size(), 1u);
    for (int i = 0; i < 400; ++i)
        reporter().recordEvent("ChangeWindow", {{"position", std::to_string(i)}});
    EXPECT_LE(fs::file_size(outbox()), 8192u);

    // The reply removes exactly the batch that was out, nothing recorded since.
    http.answerJson("{\"code\":0}");
    const std::vector<nlohmann::json> kept = readLines(outbox());
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(kept.front()["name"], "App_Launch");
    EXPECT_EQ(kept.back()["properties"]["position"], "399");
}

TEST_F(LocalUsageReporterTest, TheSecretIsNeverWrittenToDisk) {
    withCollector();
    reporter().start(kSecret);
    reporter().recordEvent("App_Launch");
    http.fail("Connection refused");
    for (const auto& entry : fs::recursive_directory_iterator(options.folder))
        EXPECT_EQ(readText(entry.path()).find(kSecret), std::string::npos) << entry.path();
}

TEST_F(LocalUsageReporterTest, ACrashReportOfThePreviousRunIsRecordedOnceAtStart) {
    fs::create_directories(options.folder);
    {
        std::ofstream out(options.folder / CrashSignalHandler::kReportFileName);
        out << "Paneforge ended on a fatal signal\nsignal: 11 (SIGSEGV)\n";
    }
    reporter().setUserId("U");
    reporter().start(kSecret);
    const std::vector<nlohmann::json> lines = readLines(log());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["crash"], "Paneforge ended on a fatal signal\nsignal: 11 (SIGSEGV)\n");
    EXPECT_EQ(lines[0]["userId"], "U");
    EXPECT_FALSE(lines[0].contains("name")) << "a crash is not a usage event";
    EXPECT_FALSE(fs::exists(options.folder / CrashSignalHandler::kReportFileName));
}

// Deep enough to overflow any stack; the limit only keeps the compiler from calling it endless.
volatile int g_recursionLimit = 1 << 30;

int recurseWithoutEnd(int depth) {
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    if (depth >= g_recursionLimit)
        return pad[0];
    return recurseWithoutEnd(depth + 1) + pad[0];
}

class CrashSignalHandlerTest : public testing::TestWithParam<int> {};

// A child process installs the handler and dies of the signal; the report must be there and the
// child must still end by the signal (so core dumps and exit statuses stay what they were).
TEST_P(CrashSignalHandlerTest, AFatalSignalLeavesAReportAndStillEndsTheProcess) {
    const int signal = GetParam();
    TemporaryFolder folder;
    const fs::path report = folder.path() / CrashSignalHandler::kReportFileName;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!CrashSignalHandler::install(report, "9.9"))
            ::_exit(3);
        ::raise(signal);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);

    Expected<std::string> text = CrashSignalHandler::takeReport(report);
    ASSERT_TRUE(text);
    EXPECT_NE(text.value().find("signal: " + std::to_string(signal) + " ("), std::string::npos)
        << text.value();
    EXPECT_NE(text.value().find("version: 9.9\n"), std::string::npos) << text.value();
    EXPECT_NE(text.value().find("pid: " + std::to_string(child) + "\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(report)) << "a report is picked up once";
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignalHandlerTest,
                         testing::Values(SIGABRT, SIGSEGV, SIGFPE));

TEST(CrashSignalHandler, AStackOverflowIsReportedToo) {
    TemporaryFolder folder;
    const fs::path report = folder.path() / CrashSignalHandler::kReportFileName;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!CrashSignalHandler::install(report, "9.9"))
            ::_exit(3);
        ::_exit(recurseWithoutEnd(0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(report));
}

} // namespace
