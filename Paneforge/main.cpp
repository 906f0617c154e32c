// Paneforge's entry point: builds the adapters, wires them and runs the main loop.
#include "commands/SettingsShortcutBinder.h"
#include "commands/ShortcutManager.h"
#include "commands/StatusMenuController.h"
#include "core/OverlayWindow.h"
#include "core/WindowManager.h"
#include "platform/QtX11EventPump.h"
#include "platform/SettingsStore.h"
#include "platform/TraceLog.h"
#include "platform/TracingUsageReporter.h"
#include "platform/X11CompositorWatcher.h"
#include "platform/X11Connection.h"
#include "platform/X11HotkeyGrabber.h"
#include "platform/X11MouseUpMonitor.h"
#include "platform/X11PointerLocator.h"
#include "platform/X11WindowSystem.h"

#include <QApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    const TraceLog trace = TraceLog::fromEnvironment();
    auto opened = X11Connection::open(trace);
    std::unique_ptr<X11Connection> connection = opened ? std::move(opened.value()) : nullptr;

    // Without a display Qt's own X11 connection would abort; the window manager reports the
    // failure through the fatal start-up line instead, from a loop without windows.
    std::unique_ptr<QCoreApplication> app;
    if (connection)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("Paneforge");

    std::unique_ptr<QtX11EventPump> pump;
    X11Connection::Subscription lost;
    if (connection) {
        pump = std::make_unique<QtX11EventPump>(*connection);
        lost = connection->onConnectionLost([] {
            // Nothing to save: settings are flushed when written. Leave at once, before
            // anything else touches the dead display.
            std::cout << "Fatal error: lost the connection to the X server" << std::endl;
            std::_Exit(1);
        });
    }

    X11WindowSystem windowSystem(connection.get(), opened ? "" : opened.error().description, trace);
    X11PointerLocator pointer(connection.get(), windowSystem);
    X11MouseUpMonitor mouseUpMonitor(connection.get());
    SettingsStore settings(SettingsStore::defaultFile(), std::cerr);
    TracingUsageReporter usage(trace);
    // Outlives the window manager, which owns the preview that listens to it.
    std::unique_ptr<X11CompositorWatcher> compositor;
    if (connection)
        compositor = std::make_unique<X11CompositorWatcher>(*connection);
    OverlayFactory overlayFactory = [&]() -> std::unique_ptr<OverlayView> {
        if (!compositor)
            return nullptr;
        return std::make_unique<OverlayWindow>(*compositor, [&windowSystem](const Rect& r) {
            // The preview is placed in screen space; the root is reached through window space.
            const RootGeometry& geometry = windowSystem.geometry();
            const RootBox box = geometry.rootFromWindowSpace(
                {r.x, r.y + geometry.windowSpaceOffset(), r.width, r.height});
            return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                        static_cast<double>(box.width), static_cast<double>(box.height)};
        });
    };

    WindowManager windowManager(WindowManager::Dependencies{
        windowSystem, settings, usage, trace, pointer, mouseUpMonitor, overlayFactory, std::cout,
        [&app] {
            // The fatal line is out; exit status 1 tells a session manager that start failed.
            QMetaObject::invokeMethod(
                app.get(), [&app] { app->exit(1); }, Qt::QueuedConnection);
        }});
    windowManager.start();

    // The shortcuts; the tray menu's controller binds them (without a display there is nothing
    // to grab, and the window manager has already reported the fatal start-up line).
    ShortcutManager shortcutManager(settings);
    std::unique_ptr<X11HotkeyGrabber> hotkeyGrabber;
    std::unique_ptr<SettingsShortcutBinder> shortcutBinder;
    std::unique_ptr<StatusMenuController> statusMenuController;
    if (connection) {
        hotkeyGrabber = std::make_unique<X11HotkeyGrabber>(*connection);
        shortcutBinder = std::make_unique<SettingsShortcutBinder>(settings, *hotkeyGrabber, trace);
        statusMenuController =
            std::make_unique<StatusMenuController>(StatusMenuController::Dependencies{
                windowManager, shortcutManager, settings, *shortcutBinder});
        shortcutManager.registerDefaultShortcuts();
        statusMenuController->bindShortcuts();
    }
    return app->exec();
}
