// QtProgramRunner: runs a desktop's command-line tool (gsettings, xfconf-query) with fixed
// arguments and waits a bounded time for its output. No shell.
#pragma once

#include "logic/ports/ProgramRunner.h"

class QtProgramRunner final : public ProgramRunner {
public:
    explicit QtProgramRunner(int timeoutMs = 2000)
        : m_timeoutMs(timeoutMs) {}
    Expected<std::string> output(const std::string& program,
                                 const std::vector<std::string>& arguments) override;

private:
    int m_timeoutMs;
};
