// CommandLine: --help/-h and --version/-v; Qt's own platform options (-platform, -display) are
// removed by QApplication before we parse, so they never reach here.
#include "logic/app/CommandLine.h"

#include "logic/app/CommonUtil.h"

namespace CommandLine {

CommandLineRequest parse(const std::vector<std::string>& arguments) {
    CommandLineRequest request;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h")
            return {CommandLineRequest::Action::showHelp, {}};
        if (argument == "--version" || argument == "-v")
            request = {CommandLineRequest::Action::showVersion, {}};
        else if (argument == "--install-gnome-extension")
            request = {CommandLineRequest::Action::installGnomeExtension, {}};
        else
            return {CommandLineRequest::Action::refuse,
                    "unknown option '" + argument + "' (try --help)"};
    }
    return request;
}

std::string helpText(const std::string& programName) {
    return "Usage: " + programName +
           " [--help | --version | --install-gnome-extension]\n"
           "\n"
           "Arranges windows on an X11 desktop: Ctrl+Alt with an arrow or a letter puts the\n"
           "current window on a half, a quarter, a third, the centre or the whole screen;\n"
           "dragging a window to a screen edge snaps it there. Paneforge runs in the\n"
           "background with a tray icon. Starting it again while it runs opens its\n"
           "preferences window.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "  --install-gnome-extension\n"
           "                 install and enable Paneforge's GNOME Shell extension for this\n"
           "                 user (GNOME on Wayland needs it to let Paneforge move windows)\n"
           "\n"
           "Environment: PANEFORGE_TRACE=1 writes a debug trace to standard error.\n";
}

std::string versionText() {
    return CommonUtil::applicationName() + " " + CommonUtil::applicationVersion() + "\n";
}

} // namespace CommandLine
