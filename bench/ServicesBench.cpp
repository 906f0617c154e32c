// Services micro-benchmarks: the cost of recording a usage event on the main thread (local log
// against an in-memory recorder), and of reading reply bodies (the nesting pre-check against the
// JSON parser alone).
#include "RecordingUsageReporter.h"
#include "ScriptedHttpClient.h"
#include "TemporaryFolder.h"
#include "logic/services/LocalUsageReporter.h"
#include "logic/services/ServiceReply.h"
#include "logic/support/TraceLog.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const UsageReporter::Properties kPlacement{{"position", "left1_3"}};

std::string typicalReply() {
    return R"({"code":0,"msg":"success","data":{"lastest_version":"2.4.1","notes":"Fixes."}})";
}

// A megabyte of JSON as a service could send it: one object with a long array of small objects.
std::string largeReply() {
    std::string body = R"({"code":1,"items":[)";
    while (body.size() < 1024 * 1024 - 64)
        body += R"({"id":12345,"name":"item","tags":["a","b"]},)";
    body += R"({}]})";
    return body;
}

double peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

static void RecordEventInMemory(benchmark::State& state) {
    RecordingUsageReporter reporter;
    for (auto _ : state) {
        reporter.recordEvent("ChangeWindow", kPlacement);
        if (reporter.events.size() > 4096)
            reporter.events.clear();
    }
}
BENCHMARK(RecordEventInMemory);

static void RecordEventToLocalLog(benchmark::State& state) {
    TemporaryFolder folder;
    ScriptedHttpClient http;
    TraceLog trace;
    LocalUsageReporter::Options options{folder.path(), "", "1.0"};
    options.installCrashHandler = false;
    LocalUsageReporter reporter(LocalUsageReporter::Dependencies{
        http, trace, [] { return std::chrono::system_clock::now(); }, options});
    reporter.setUserId("0B1E2F3A-0000-4000-8000-00000000ABCD");
    reporter.start("secret");
    for (auto _ : state)
        reporter.recordEvent("ChangeWindow", kPlacement);
}
BENCHMARK(RecordEventToLocalLog);

static void RecordEventWithCollectorOutbox(benchmark::State& state) {
    TemporaryFolder folder;
    ScriptedHttpClient http;
    TraceLog trace;
    LocalUsageReporter::Options options{folder.path(), "https://collector.example.org/e", "1.0"};
    options.installCrashHandler = false;
    LocalUsageReporter reporter(LocalUsageReporter::Dependencies{
        http, trace, [] { return std::chrono::system_clock::now(); }, options});
    reporter.start("secret");
    // One batch stays in flight, as with a slow collector: events queue in the outbox.
    for (auto _ : state)
        reporter.recordEvent("ChangeWindow", kPlacement);
}
BENCHMARK(RecordEventWithCollectorOutbox);

static void ParseTypicalReplyJsonOnly(benchmark::State& state) {
    const std::string body = typicalReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(body, nullptr, false));
}
BENCHMARK(ParseTypicalReplyJsonOnly);

static void ParseTypicalReplyBody(benchmark::State& state) {
    const std::string body = typicalReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(ServiceReply::parseBody(body));
}
BENCHMARK(ParseTypicalReplyBody);

static void ParseOneMebibyteJsonOnly(benchmark::State& state) {
    const std::string body = largeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(body, nullptr, false));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ParseOneMebibyteJsonOnly)->Unit(benchmark::kMillisecond);

static void ParseOneMebibyteBody(benchmark::State& state) {
    const std::string body = largeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(ServiceReply::parseBody(body));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ParseOneMebibyteBody)->Unit(benchmark::kMillisecond);

// A megabyte of "[" then "]": run each of the next two alone (--benchmark_filter) to compare the
// peak resident size, which is per process.
static void DeepNestingJsonOnly(benchmark::State& state) {
    const std::string body = std::string(512 * 1024, '[') + std::string(512 * 1024, ']');
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(body, nullptr, false));
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(DeepNestingJsonOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

static void DeepNestingBody(benchmark::State& state) {
    const std::string body = std::string(512 * 1024, '[') + std::string(512 * 1024, ']');
    for (auto _ : state)
        benchmark::DoNotOptimize(ServiceReply::parseBody(body));
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(DeepNestingBody)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
