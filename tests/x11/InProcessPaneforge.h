// InProcessPaneforge: Paneforge's drag path wired as main wires it (X11 adapter, Qt pump, window
// manager, preview, compositor watcher), on the display of the current DISPLAY, with its settings
// in a temporary folder. For rig tests and benchmarks that drive the desktop with xdotool.
#pragma once

#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"

#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "ui/adapters/QtX11EventPump.h"
#include "ui/overlay/OverlayWindow.h"
#include "x11/connection/X11Connection.h"
#include "x11/input/X11MouseUpMonitor.h"
#include "x11/input/X11PointerLocator.h"
#include "x11/windows/X11CompositorWatcher.h"
#include "x11/windows/X11WindowSystem.h"

#include <memory>
#include <sstream>
#include <stdexcept>

struct InProcessPaneforge {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<QtX11EventPump> pump;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11PointerLocator> pointer;
    std::unique_ptr<X11MouseUpMonitor> mouseUp;
    std::unique_ptr<X11CompositorWatcher> compositor;
    TemporaryFolder folder;
    std::ostringstream output;
    std::unique_ptr<SettingsStore> settings;
    RecordingUsageReporter usage;
    TraceLog trace = TraceLog::fromEnvironment();
    OverlayWindow* overlay = nullptr; // owned by the manager once made
    std::unique_ptr<WindowManager> manager;
    bool adapterReady = false;

    bool isReady() const { return manager ? manager->isReady() : adapterReady; }

    // Without the window manager the adapter alone follows the desktop: a baseline for costs.
    explicit InProcessPaneforge(bool withWindowManager = true) {
        auto opened = X11Connection::open(trace);
        if (!opened)
            throw std::runtime_error(opened.error().description);
        connection = std::move(opened.value());
        pump = std::make_unique<QtX11EventPump>(*connection);
        windowSystem = std::make_unique<X11WindowSystem>(connection.get(), "", trace);
        pointer = std::make_unique<X11PointerLocator>(connection.get(), *windowSystem);
        mouseUp = std::make_unique<X11MouseUpMonitor>(connection.get());
        compositor = std::make_unique<X11CompositorWatcher>(*connection);
        settings = std::make_unique<SettingsStore>(folder.path() / "settings.json", output);
        if (!withWindowManager) {
            windowSystem->start(
                [this](Expected<Done> result) { adapterReady = result.hasValue(); });
            return;
        }
        manager = std::make_unique<WindowManager>(WindowManager::Dependencies{
            *windowSystem, *settings, usage, trace, *pointer, *mouseUp,
            [this]() -> std::unique_ptr<OverlayView> {
                auto made = std::make_unique<OverlayWindow>(*compositor, [this](const Rect& r) {
                    const RootGeometry& g = windowSystem->geometry();
                    const RootBox box = g.rootFromWindowSpace(
                        {r.x, r.y + g.windowSpaceOffset(), r.width, r.height});
                    return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                                static_cast<double>(box.width), static_cast<double>(box.height)};
                });
                overlay = made.get();
                return made;
            },
            output, [] {}});
        manager->start();
    }
};
