// CommandLine: --help/-h, --version/-v, --place TARGET, --shortcuts, --install-gnome-extension;
// Qt's own platform options (-platform, -display) are removed by QApplication before the second
// parse, so they never reach here then.
#include "logic/app/CommandLine.h"

#include "logic/app/CommonUtil.h"
#include "logic/app/PlacementCommands.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/ZoneRequest.h"

#include <filesystem>
#include <system_error>

namespace CommandLine {

CommandLineRequest parse(const std::vector<std::string>& arguments) {
    CommandLineRequest request;
    std::string format = "paneforge";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return {CommandLineRequest::Action::showHelp, {}, {}};
        if (argument == "--version" || argument == "-v") {
            request = {CommandLineRequest::Action::showVersion, {}, {}};
        } else if (argument == "--install-gnome-extension") {
            request = {CommandLineRequest::Action::installGnomeExtension, {}, {}};
        } else if (argument == "--shortcuts") {
            request = {CommandLineRequest::Action::listShortcuts, {}, {}};
        } else if (argument == "--place") {
            if (i + 1 == arguments.size())
                return {CommandLineRequest::Action::refuse,
                        "--place needs a target, one of:\n" + PlacementCommands::namesText() +
                            ZoneRequest::namesText(),
                        {}};
            const std::string& target = arguments[++i];
            if (PlacementCommands::find(target) == nullptr && !ZoneRequest::parse(target))
                return {CommandLineRequest::Action::refuse,
                        "unknown target '" + target + "'; the targets are:\n" +
                            PlacementCommands::namesText() + ZoneRequest::namesText(),
                        {}};
            request = {CommandLineRequest::Action::place, {}, target};
        } else if (argument == "--edit-layouts") {
            request = {CommandLineRequest::Action::editLayouts, {}, {}};
        } else if (argument == "--layouts") {
            request = {CommandLineRequest::Action::listLayouts, {}, {}};
        } else if (argument == "--layout" || argument == "--import-layouts" ||
                   argument == "--export-layouts" || argument == "--format") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return {CommandLineRequest::Action::refuse, argument + " needs a value", {}};
            const std::string& value = arguments[++i];
            if (argument == "--format") {
                if (!LayoutFiles::formatNamed(value))
                    return {CommandLineRequest::Action::refuse,
                            "unknown format '" + value +
                                "'; the formats are: paneforge, fancyzones, kzones, tilingshell",
                            {}};
                format = value;
                continue;
            }
            const auto action = argument == "--layout" ? CommandLineRequest::Action::assignLayout
                                : argument == "--import-layouts"
                                    ? CommandLineRequest::Action::importLayouts
                                    : CommandLineRequest::Action::exportLayouts;
            std::string target = value;
            if (action != CommandLineRequest::Action::assignLayout) {
                std::error_code error;
                target = std::filesystem::absolute(value, error).lexically_normal().string();
            }
            request = {action, {}, target};
        } else {
            return {CommandLineRequest::Action::refuse,
                    "unknown option '" + argument + "' (try --help)",
                    {}};
        }
    }
    request.format = format;
    return request;
}

std::string helpText(const std::string& programName) {
    return "Usage: " + programName +
           " [--help | --version | --place TARGET | --shortcuts | --layouts | --layout NAME |\n"
           "        --import-layouts FILE | --export-layouts FILE | --edit-layouts |\n"
           "        --install-gnome-extension]\n"
           "\n"
           "Arranges windows on an X11 desktop: Ctrl+Alt with an arrow or a letter puts the\n"
           "current window on a half, a quarter, a third, the centre or the whole screen;\n"
           "dragging a window to a screen edge snaps it there. Paneforge runs in the\n"
           "background with a tray icon. Starting it again while it runs opens its\n"
           "preferences window.\n"
           "\n"
           "It works on X11 desktops with an EWMH window manager (Xfce, MATE, Cinnamon,\n"
           "KDE Plasma, Openbox, IceWM, ...), on KDE Plasma on Wayland through a KWin script\n"
           "and on GNOME on Wayland through its GNOME Shell extension. Tested on Debian 12\n"
           "(KWin 5.27, GNOME Shell 43), Debian 13 (KWin 6.3, GNOME Shell 48) and Debian\n"
           "testing (KWin 6.7, GNOME Shell 50).\n"
           "\n"
           "  -h, --help        show this help and exit\n"
           "  -v, --version     show the version and exit\n"
           "  --place TARGET    ask the running Paneforge to place the current window, as its\n"
           "                    shortcut would; exits once the window is in place (status 0),\n"
           "                    with status 1 when no Paneforge runs on this display or the\n"
           "                    placement failed, and 2 for an unknown target. Targets:\n"
           "                    " +
           [] {
               std::string names;
               for (const PlacementCommand& command : PlacementCommands::all())
                   names += (names.empty() ? "" : " ") + std::string(command.name);
               return names;
           }() +
           "\n"
           "                    zone:N, zone:left, zone:right, zone:above, zone:below put it\n"
           "                    on a zone of its monitor's layout (status 1 when the layout\n"
           "                    has no such zone)\n"
           "  --layouts         list the running Paneforge's zone layouts (number, name, built-in\n"
           "                    or own, zones) and each monitor's layout; tab-separated\n"
           "  --layout NAME     give the monitor of the active window the layout NAME (status 2\n"
           "                    when no layout has that name)\n"
           "  --import-layouts FILE\n"
           "                    add the layouts of FILE: Paneforge's own, or a layout file of\n"
           "                    FancyZones (custom-layouts.json), KZones or Tiling Shell\n"
           "  --export-layouts FILE [--format paneforge|fancyzones|kzones|tilingshell]\n"
           "                    write your own layouts to FILE\n"
           "  --edit-layouts    open the window of the zone layouts: each monitor's layout,\n"
           "                    the layouts, new ones; in the running Paneforge, or in one it\n"
           "                    starts\n"
           "  --shortcuts       list the running Paneforge's shortcuts, one line per placement:\n"
           "                    target, combination (or none) and state: active, taken (with\n"
           "                    what holds it, where known) or none; tab-separated\n"
           "  --install-gnome-extension\n"
           "                    install and enable Paneforge's GNOME Shell extension for this\n"
           "                    user (GNOME on Wayland needs it to let Paneforge move windows)\n"
           "\n"
           "Environment: PANEFORGE_TRACE=1 writes a debug trace to standard error.\n";
}

std::string versionText() {
    return CommonUtil::applicationName() + " " + CommonUtil::applicationVersion() + "\n";
}

} // namespace CommandLine
