// ProcessLauncher: starts a program with an argument list, detached, without a shell of its own.
// The caller never waits for the child.
#pragma once

#include "logic/support/Expected.h"

#include <string>
#include <vector>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual Expected<Done> startDetached(const std::string& program,
                                         const std::vector<std::string>& arguments) = 0;
};
