// ProgramRunner: runs a program with fixed arguments and hands back what it printed. No shell;
// the arguments never come from outside input.
#pragma once

#include "logic/support/Expected.h"

#include <string>
#include <vector>

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // The standard output of a program that ran and exited with status 0; an error when it is
    // missing, failed or took too long.
    virtual Expected<std::string> output(const std::string& program,
                                         const std::vector<std::string>& arguments) = 0;
};
