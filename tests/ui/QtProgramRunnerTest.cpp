// QtProgramRunner with real processes: answers come from the event loop, never from inside
// run(); a tool that hangs or prints without end is killed at its bound, and one still running
// when the runner goes never reaches its caller. QtBackgroundWork: blocking work off the
// interface thread.
#include "ui/adapters/QtProgramRunner.h"
#include "TemporaryFolder.h"
#include "ui/adapters/QtBackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

// Runs the loop until the answer came (or a minute passed, for a broken runner).
Expected<std::string> answerOf(QtProgramRunner& runner, const std::string& program,
                               const std::vector<std::string>& arguments) {
    std::optional<Expected<std::string>> answer;
    runner.run(program, arguments, [&](Expected<std::string> result) { answer = result; });
    EXPECT_FALSE(answer) << "answered from inside run()";
    QElapsedTimer waited;
    waited.start();
    while (!answer && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return answer.value_or(Error{"no answer within a minute"});
}

bool processRuns(const std::string& pidText) {
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    // A zombie is gone for our purpose: QProcess reaps it once it notices.
    std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && status >> field; ++i) {
    }
    return status && field != "Z" && ::kill(pid, 0) == 0;
}

} // namespace

TEST(QtProgramRunner, EveryEndOfAToolIsAnAnswerAndTheBoundsHoldWhileItRuns) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        // The output, or the start of the error.
        std::string expected;
        bool error;
    };
    const Case cases[] = {
        {"output", {"printf", "one\\ntwo\\n"}, "one\ntwo\n", false},
        {"missing tool",
         {"paneforge-no-such-tool"},
         "paneforge-no-such-tool is not installed",
         true},
        {"non-zero status",
         {"sh", "-c", "echo no schema >&2; exit 1"},
         "sh failed: no schema",
         true},
        {"crash", {"sh", "-c", "kill -SEGV $$"}, "sh failed", true},
        // Without end: stopped as it passes the bound, long before the time limit.
        {"endless output", {"yes"}, "yes printed more than a list of key bindings", true},
        {"hangs", {"sleep", "30"}, "sleep did not finish in 1 s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtProgramRunner runner(QtProgramRunner::Limits{1000, 64 * 1024});
        const Expected<std::string> answer =
            answerOf(runner, c.command[0], {c.command.begin() + 1, c.command.end()});
        ASSERT_EQ(answer.hasValue(), !c.error)
            << (answer ? answer.value() : answer.error().description);
        if (c.error)
            EXPECT_TRUE(answer.error().description.starts_with(c.expected))
                << answer.error().description;
        else
            EXPECT_EQ(answer.value(), c.expected);
    }
}

TEST(QtProgramRunner, AToolStillRunningWhenTheRunnerGoesIsKilledAndItsCallerNotCalled) {
    TemporaryFolder folder;
    const auto pidFile = folder.path() / "pid";
    bool called = false;
    {
        QtProgramRunner runner;
        runner.run("sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidFile.string()},
                   [&](Expected<std::string>) { called = true; });
        QElapsedTimer waited;
        waited.start();
        while (std::ifstream(pidFile).peek() == EOF && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::string pid;
    std::ifstream(pidFile) >> pid;
    ASSERT_FALSE(pid.empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(processRuns(pid));
}

// The guide's install runs its tools one after the other on a worker: the interface thread is
// free meanwhile, and the outcome comes back to it.
TEST(QtBackgroundWork, WorkRunsOffTheInterfaceThreadAndItsResultComesBackOnIt) {
    const std::thread::id interfaceThread = std::this_thread::get_id();
    std::atomic<bool> release{false};
    std::thread::id workedOn;
    std::optional<std::thread::id> doneOn;
    QtBackgroundWork::run<Expected<std::string>>(
        [&]() -> Expected<std::string> {
            workedOn = std::this_thread::get_id();
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::string("installed");
        },
        [&](Expected<std::string> result) {
            doneOn = std::this_thread::get_id();
            EXPECT_EQ(result.value(), "installed");
        });
    // The loop serves while the work waits.
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    QElapsedTimer waited;
    waited.start();
    while (!served && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(served);
    EXPECT_FALSE(doneOn);
    release = true;
    while (!doneOn && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(doneOn);
    EXPECT_EQ(*doneOn, interfaceThread);
    EXPECT_NE(workedOn, interfaceThread);
}
