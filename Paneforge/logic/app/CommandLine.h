// CommandLine: what the arguments ask for. Paneforge takes no files and no values; anything it
// does not know is refused with a message rather than ignored.
#pragma once

#include <string>
#include <vector>

struct CommandLineRequest {
    enum class Action { run, showHelp, showVersion, installGnomeExtension, refuse };
    Action action = Action::run;
    // For refuse: the message, one line.
    std::string message;
};

namespace CommandLine {

CommandLineRequest parse(const std::vector<std::string>& arguments);
std::string helpText(const std::string& programName);
std::string versionText();

} // namespace CommandLine
