// InstanceStart: one Paneforge per user and display, settled before anything else is touched.
// The holder of the lock is the Paneforge; any other start asks it for its preferences and ends.
#pragma once

#include "logic/app/InstanceLock.h"
#include "logic/app/InstanceRequest.h"
#include "logic/support/TraceLog.h"

#include <QString>

#include <memory>
#include <optional>

class InstanceStart {
public:
    // The name of this session's one Paneforge: its Wayland display in a Wayland session (never
    // Xwayland's), else its X display. The command line and the running Paneforge agree on it.
    static QString instanceKey();
    // The running Paneforge's socket for this session; empty without a private folder for it.
    static QString socketPath();
    // Takes the lock into `lock`, or answers the exit status of a start that is not the
    // Paneforge. A start while the holder is still starting (not answering yet) or ending (the
    // guide's relaunch) waits for one or the other.
    // `ask` is what the start asks of the holder: its preferences, or the layout manager.
    static std::optional<int>
    become(const QString& socketPath, std::unique_ptr<InstanceLock>& lock, const TraceLog& trace,
           InstanceRequest::Kind ask = InstanceRequest::Kind::openPreferences);
};
