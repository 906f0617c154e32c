// QtProgramRunner: runs a desktop's command-line tool (gsettings, xfconf-query) with fixed
// arguments and follows it through QProcess's signals, so the interface thread never waits for
// it. No shell. A tool still running when the runner goes is killed, and its caller not called.
#pragma once

#include "logic/ports/ProgramRunner.h"

#include <QObject>

class QtProgramRunner final : public ProgramRunner {
public:
    struct Limits {
        // A desktop's settings tool waits for dconf or xfconfd, which a busy or broken session
        // may keep for seconds; nothing waits for the answer, so it may take long.
        int timeoutMs = 30000;
        // More than any keybinding list; a tool that prints more is not answering our question.
        qint64 maxOutputBytes = 1 << 20;
    };

    QtProgramRunner()
        : QtProgramRunner(Limits{}) {}
    explicit QtProgramRunner(Limits limits)
        : m_limits(limits) {}
    ~QtProgramRunner() override;
    QtProgramRunner(const QtProgramRunner&) = delete;
    QtProgramRunner& operator=(const QtProgramRunner&) = delete;

    void run(const std::string& program, const std::vector<std::string>& arguments,
             Finished finished) override;

private:
    Limits m_limits;
    // Parent of every running process and its timer: they go with the runner.
    QObject m_running;
};
