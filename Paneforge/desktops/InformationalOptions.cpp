// InformationalOptions: see the header.
#include "desktops/InformationalOptions.h"

#include "desktops/InstanceStart.h"
#include "gnome/GnomeExtensionInstaller.h"
#include "logic/app/CommandLine.h"
#include "logic/app/InstanceClient.h"
#include "logic/app/InstanceRequest.h"
#include "ui/adapters/QtSingleInstance.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace {

// What the command line asks of the running Paneforge, as its request.
InstanceRequest messageFor(const CommandLineRequest& request) {
    using Action = CommandLineRequest::Action;
    using Kind = InstanceRequest::Kind;
    // The default stands for listShortcuts, the one remaining action that answer() passes on. A
    // new action sent this way needs its own case here, or it would silently ask for the shortcuts
    // instead.
    switch (request.action) {
    case Action::place:
        return {Kind::place, request.target};
    case Action::listLayouts:
        return {Kind::listLayouts, {}};
    case Action::assignLayout:
        return {Kind::assignLayout, request.target};
    case Action::importLayouts:
        return {Kind::importLayouts, request.target};
    // Export alone carries a third field, the format; the other requests leave it at its default.
    case Action::exportLayouts:
        return {Kind::exportLayouts, request.target, request.format};
    default:
        return {Kind::shortcuts, {}};
    }
}

// Sends one request and turns the outcome into an exit status: 0 when it was carried out, 1 when
// nobody answered or the request failed, 2 when the reply marks it as unknown.
int askRunningPaneforge(const CommandLineRequest& request) {
    const QString display = InstanceStart::instanceKey();
    const std::string socketPath = QtSingleInstance::socketPath(display).toStdString();
    const bool place = request.action == CommandLineRequest::Action::place;
    const InstanceRequest message = messageFor(request);
    // A placement is answered once the window reports its new frame; the window system gives up
    // on a silent window well before this.
    const auto reply = InstanceClient::send(socketPath, message, std::chrono::seconds(15));
    // No reply at all is a different case from a reply that reports a failure, which is handled
    // further down once its lines are printed.
    if (!reply) {
        const std::string where = display.isEmpty() ? std::string("no display is set")
                                                    : "display " + display.toStdString();
        // The choice of message hangs on the error text beginning with "connect", so rewording
        // that error in InstanceClient changes what the user reads here. An empty socket path
        // counts as nobody running too.
        if (reply.error().description.starts_with("connect") || socketPath.empty())
            std::cerr << "paneforge: no Paneforge runs on this display (" << where << ")"
                      << std::endl;
        else
            std::cerr << "paneforge: Paneforge did not answer: " << reply.error().description
                      << std::endl;
        return 1;
    }
    // Lines are printed before ok is looked at, so whatever came with a failed request still
    // reaches standard output.
    for (const std::string& line : reply.value().lines)
        std::cout << line << "\n";
    // Flushed before anything goes to standard error, so that on a terminal the lines come ahead
    // of the failure message.
    std::cout.flush();
    if (!reply.value().ok) {
        std::cerr << "paneforge: " << (place ? "the placement failed: " : "")
                  << reply.value().failure << std::endl;
        return reply.value().unknown ? 2 : 1;
    }
    return 0;
}

// Needs no display: a user may run it from a text console or over ssh before logging in again.
int installGnomeExtension(int argc, char** argv) {
    // Lives only for the length of the installation; its event loop is never started, and
    // installForUser() is called directly and waited for.
    QCoreApplication app(argc, argv);
    const Expected<std::string> installed = GnomeExtensionInstaller::installForUser();
    if (!installed) {
        std::cerr << "paneforge: " << installed.error().description << std::endl;
        return 1;
    }
    std::cout << installed.value();
    return 0;
}

} // namespace

// A value is the exit status of an option dealt with completely here; nullopt leaves the command
// line to the normal start. Apart from the installation, no Qt application object is created on
// the way.
std::optional<int> InformationalOptions::answer(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLineRequest request = CommandLine::parse(arguments);
    switch (request.action) {
    case CommandLineRequest::Action::showHelp:
        std::cout << CommandLine::helpText(argc > 0 ? argv[0] : "paneforge");
        return 0;
    case CommandLineRequest::Action::showVersion:
        std::cout << CommandLine::versionText();
        return 0;
    case CommandLineRequest::Action::installGnomeExtension:
        return installGnomeExtension(argc, argv);
    case CommandLineRequest::Action::place:
    case CommandLineRequest::Action::listShortcuts:
    case CommandLineRequest::Action::listLayouts:
    case CommandLineRequest::Action::assignLayout:
    case CommandLineRequest::Action::importLayouts:
    case CommandLineRequest::Action::exportLayouts:
        return askRunningPaneforge(request);
    case CommandLineRequest::Action::editLayouts:
        // Asked of the running Paneforge as a start would ask it, or done by the Paneforge this
        // start becomes.
    case CommandLineRequest::Action::run:
    // A refused command line is mostly let through at this point, because refuseUnknown() judges
    // it again from Qt's own argument list.
    case CommandLineRequest::Action::refuse:
        break;
    }
    // A wrong target is refused here: there may be no display to start Qt on.
    if (request.action == CommandLineRequest::Action::refuse &&
        std::find(arguments.begin(), arguments.end(), "--place") != arguments.end()) {
        std::cerr << "paneforge: " << request.message;
        // Some messages end with their own line break; one is added only where it is lacking.
        if (!request.message.ends_with("\n"))
            std::cerr << std::endl;
        return 2;
    }
    return std::nullopt;
}

// Everything except editLayouts maps to openPreferences, even a command line that parse() refuses,
// so a caller must deal with refusals separately.
InstanceRequest::Kind
InformationalOptions::startRequest(const std::vector<std::string>& arguments) {
    return CommandLine::parse(arguments).action == CommandLineRequest::Action::editLayouts
               ? InstanceRequest::Kind::editLayouts
               : InstanceRequest::Kind::openPreferences;
}

InstanceRequest::Kind InformationalOptions::startRequest(int argc, char** argv) {
    return startRequest(std::vector<std::string>(argv + 1, argv + argc));
}

// Call it once the application object exists, since QCoreApplication::arguments() has nothing to
// return before that. A QGuiApplication removes the options it recognises, so "-platform xcb" is
// gone from this list although answer() still saw it.
std::optional<int> InformationalOptions::refuseUnknown() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    // Starts at 1 to skip the program name; with an empty list the loop does not run and parse()
    // gets no arguments.
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());
    const CommandLineRequest request = CommandLine::parse(arguments);
    if (request.action != CommandLineRequest::Action::refuse)
        return std::nullopt;
    std::cerr << "paneforge: " << request.message << std::endl;
    return 2;
}
