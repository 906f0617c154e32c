// ProgramRunner: runs a program with fixed arguments and hands back what it printed, later, on
// the caller's thread: the caller never waits. No shell; the arguments never come from outside
// input.
#pragma once

#include "logic/support/Expected.h"

#include <functional>
#include <string>
#include <vector>

class ProgramRunner {
public:
    // The standard output of a program that ran and exited with status 0; an error when it is
    // missing, failed, printed more than any answer would be or took too long.
    using Finished = std::function<void(Expected<std::string>)>;

    virtual ~ProgramRunner() = default;
    // Starts the program and returns at once. `finished` is called exactly once, from the
    // caller's event loop and never from inside run(); not at all once the runner is gone.
    virtual void run(const std::string& program, const std::vector<std::string>& arguments,
                     Finished finished) = 0;
};
