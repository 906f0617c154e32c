// CommandLine: what the arguments ask for. Paneforge takes no files; the only value it takes is
// the target of --place, from a closed list. Anything it does not know is refused with a message
// rather than ignored.
#pragma once

#include <string>
#include <vector>

struct CommandLineRequest {
    enum class Action {
        run,
        showHelp,
        showVersion,
        place,
        listShortcuts,
        installGnomeExtension,
        listLayouts,
        assignLayout,
        importLayouts,
        exportLayouts,
        editLayouts,
        refuse
    };
    Action action = Action::run;
    // For refuse: the message (for an unknown target, it lists the valid ones).
    std::string message;
    // For place: a name from PlacementCommands or a zone's; for assignLayout the layout's name;
    // for importLayouts and exportLayouts the file, as an absolute path.
    std::string target;
    // For exportLayouts: the format's name.
    std::string format = "paneforge";
};

namespace CommandLine {

CommandLineRequest parse(const std::vector<std::string>& arguments);
std::string helpText(const std::string& programName);
std::string versionText();

} // namespace CommandLine
