// Paneforge's entry point: answers the informational options, becomes this session's one
// Paneforge (or hands the request to the running one), and hands over to the desktop it finds.
// What happens next on each desktop is in desktops/ (X11Desktop, KWinDesktop, GnomeDesktop).
#include "desktops/GnomeDesktop.h"
#include "desktops/InformationalOptions.h"
#include "desktops/InstanceStart.h"
#include "desktops/KWinDesktop.h"
#include "desktops/LostDisplay.h"
#include "desktops/X11Desktop.h"
#include "logic/app/BackendChoice.h"
#include "logic/app/InstanceLock.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/WindowControlCheck.h"
#include "logic/support/TraceLog.h"
#include "x11/connection/X11Connection.h"

#include <QApplication>
#include <QIcon>

#include <iostream>
#include <memory>

namespace {

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Paneforge"));
    QApplication::setApplicationVersion(QStringLiteral(PANEFORGE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.brightfen.Paneforge"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/paneforge.svg")));
    // A tray application lives on when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
}

// The bus can be asked only once Qt runs; in a Wayland session Qt needs no X display.
int runInWaylandSession(int argc, char** argv, const PreferredLanguages::Environment& environment,
                        const QString& socketPath, const TraceLog& trace) {
    QApplication app(argc, argv);
    setUpApplication();
    if (auto status = InformationalOptions::refuseUnknown())
        return *status;
    const BackendDecision decision = BackendChoice::decide(
        environment, KWinDesktop::kwinOnSessionBus, GnomeDesktop::shellOnSessionBus);
    trace.write("start-up: backend " + BackendChoice::name(decision.backend) + ": " +
                decision.reason);
    if (decision.backend == Backend::kwin)
        return KWinDesktop::run(app, socketPath, trace);
    if (decision.backend == Backend::gnome)
        return GnomeDesktop::run(app, socketPath, trace);
    // The guide: the X11 backend on Xwayland's display shows it and never gets the right to
    // place windows there.
    auto opened = X11Connection::open(trace);
    if (!opened) {
        std::cout << "Fatal error: failed to initialize X11: " << opened.error().description
                  << std::endl;
        return 1;
    }
    LostDisplay::takeOverQtsWarning();
    return X11Desktop::run(app, *opened.value(), socketPath, trace);
}

int runInX11Session(int argc, char** argv, const PreferredLanguages::Environment& environment,
                    const QString& socketPath, const TraceLog& trace) {
    const BackendDecision decision = BackendChoice::decide(environment, [] { return false; });
    trace.write("start-up: backend X11: " + decision.reason);
    auto opened = X11Connection::open(trace);
    if (!opened) {
        QCoreApplication app(argc, argv);
        return X11Desktop::runWithoutDisplay(app, opened.error().description, trace);
    }
    std::unique_ptr<X11Connection> connection = std::move(opened.value());
    // The start of the start-up figure of scripts/bench (connection to tray icon and grabs).
    trace.write("start-up: connected to the display");

    LostDisplay::takeOverQtsWarning();
    QApplication app(argc, argv);
    setUpApplication();
    if (auto status = InformationalOptions::refuseUnknown())
        return *status;
    return X11Desktop::run(app, *connection, socketPath, trace);
}

} // namespace

int main(int argc, char** argv) {
    if (auto status = InformationalOptions::answer(argc, argv))
        return *status;

    const TraceLog trace = TraceLog::fromEnvironment();
    LostDisplay::rememberMainThread();
    // Before the display, the settings and everything else: two starts at once must not both
    // get as far as grabbing keys.
    const QString socketPath = InstanceStart::socketPath();
    std::unique_ptr<InstanceLock> instanceLock;
    if (auto status = InstanceStart::become(socketPath, instanceLock, trace,
                                            InformationalOptions::startRequest(argc, argv)))
        return *status;

    const auto environment = PreferredLanguages::processEnvironment();
    if (WindowControlCheck::isWaylandSession(environment))
        return runInWaylandSession(argc, argv, environment, socketPath, trace);
    return runInX11Session(argc, argv, environment, socketPath, trace);
}
