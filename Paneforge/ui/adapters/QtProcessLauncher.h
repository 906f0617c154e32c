// QtProcessLauncher: starts a detached program through QProcess; no shell is added.
#pragma once

#include "logic/ports/ProcessLauncher.h"

class QtProcessLauncher : public ProcessLauncher {
public:
    Expected<Done> startDetached(const std::string& program,
                                 const std::vector<std::string>& arguments) override;
};
