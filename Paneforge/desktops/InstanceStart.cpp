// InstanceStart: see the header.
#include "desktops/InstanceStart.h"

#include "logic/app/InstanceClient.h"
#include "logic/app/InstanceRequest.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/WindowControlCheck.h"
#include "ui/adapters/QtSingleInstance.h"

#include <QtGlobal>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

// Settles whether this process becomes the one Paneforge of its display or passes its request to
// the one already there. The display's name gives the socket path, and the socket path gives the
// lock file beside it. A start that finds the lock held sends its request over the socket, and
// tries both again until it owns the lock, gets an answer or passes the deadline. An empty result
// tells the caller to go on starting; a number is the exit status.
QString InstanceStart::instanceKey() {
    if (WindowControlCheck::isWaylandSession(PreferredLanguages::processEnvironment()))
        return QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return qEnvironmentVariable("DISPLAY");
}

QString InstanceStart::socketPath() {
    return QtSingleInstance::socketPath(instanceKey());
}

std::optional<int> InstanceStart::become(const QString& socketPath,
                                         std::unique_ptr<InstanceLock>& lock, const TraceLog& trace,
                                         InstanceRequest::Kind ask) {
    if (socketPath.isEmpty()) {
        trace.write("start-up: no private folder for the single-instance lock and socket");
        return std::nullopt;
    }
    const std::filesystem::path lockPath = socketPath.toStdString() + ".lock";
    // The deadline is checked only after a failed round, so a send begun just before 15 s can
    // still use its own 2 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        // Three outcomes: an error starts Paneforge without a lock, a null pointer means another
        // process holds it, and anything else is the lock, moved to the caller.
        auto taken = InstanceLock::tryTake(lockPath);
        if (!taken) {
            trace.write("start-up: no single-instance lock: " + taken.error().description);
            return std::nullopt;
        }
        if (taken.value()) {
            lock = std::move(taken.value());
            return std::nullopt;
        }
        const auto reply =
            InstanceClient::send(socketPath.toStdString(), {ask, {}}, std::chrono::seconds(2));
        if (reply && reply.value().ok) {
            trace.write(ask == InstanceRequest::Kind::editLayouts
                            ? "start-up: Paneforge already runs; asked it to open its layouts"
                            : "start-up: Paneforge already runs; asked it to open its preferences");
            return 0;
        }
        // An answer that refuses (a Paneforge from before the request) will not change.
        if (reply) {
            std::cerr << "paneforge: " << reply.value().failure << std::endl;
            return 1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::cerr << "paneforge: another Paneforge holds this display but does not answer"
                      << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
