// ShortcutLatencyAgent: Paneforge's shortcut road without the tray (connection, window system,
// window manager, hotkey grabber, binder and the menu's bindings) for bench/shortcut-latency.
// Runs on $DISPLAY until SIGTERM or SIGINT.
#include "logic/app/StatusMenuController.h"
#include "logic/placement/WindowManager.h"
#include "logic/services/TracingUsageReporter.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/SettingsShortcutBinder.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/support/TraceLog.h"
#include "x11/connection/X11Connection.h"
#include "x11/input/X11HotkeyGrabber.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"
#include "x11/windows/X11WindowSystem.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

int main() {
    const TraceLog trace = TraceLog::fromEnvironment();
    auto opened = X11Connection::open(trace);
    if (!opened) {
        std::cout << "paneforge_shortcut_agent: " << opened.error().description << std::endl;
        return 1;
    }
    X11Connection& connection = *opened.value();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

    X11WindowSystem windowSystem(&connection, "", trace);
    X11PointerLocator pointer(&connection, windowSystem);
    X11MouseUpMonitor mouseUpMonitor(&connection);
    SettingsStore settings(SettingsStore::defaultFile(), std::cerr);
    TracingUsageReporter usage(trace);
    bool running = true;
    WindowManager windowManager(WindowManager::Dependencies{
        windowSystem, settings, usage, trace, pointer, mouseUpMonitor,
        [] { return std::unique_ptr<OverlayView>(); }, std::cout, [&running] { running = false; }});
    windowManager.start();

    ShortcutManager shortcutManager(settings);
    shortcutManager.registerDefaultShortcuts();
    X11HotkeyGrabber grabber(connection);
    SettingsShortcutBinder binder(settings, grabber, trace);
    StatusMenuController menu({windowManager, shortcutManager, settings, binder});
    menu.bindShortcuts();

    while (running && !connection.hasError()) {
        connection.dispatch();
        int timeout = -1;
        if (const auto deadline = connection.nextDeadline()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - X11Connection::Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, wait.count() + 1));
        }
        pollfd fds[2] = {{connection.fileDescriptor(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN))
            running = false;
    }
    close(signalFd);
    return 0;
}
