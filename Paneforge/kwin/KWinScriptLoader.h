// KWinScriptLoader: loads Paneforge's agent script into KWin over D-Bus, runs it, unloads it at
// quit, and loads it again whenever KWin comes back (a restart or a crash). Hides the object
// path that differs between KWin 5.27 (/<id>) and 6 (/Scripting/Script<id>).
#pragma once

#include "logic/support/Expected.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <functional>

class TraceLog;

class KWinScriptLoader final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kKWinService = "org.kde.KWin";
    static constexpr const char* kPluginName = "paneforge-agent";

    KWinScriptLoader(QDBusConnection bus, QString scriptPath, const TraceLog& trace);
    ~KWinScriptLoader() override;

    // Loads and runs the agent now (a leftover of a crashed run is unloaded first).
    Expected<Done> load();
    // Unloads the agent; true when KWin confirmed.
    bool unload();
    // Runs with the new owner's unique name when KWin's name changes hands (empty: KWin left).
    // The agent is loaded again by the loader itself right after.
    void onKWinChanged(std::function<void(const QString& newOwner)> handler) {
        m_kwinChanged = std::move(handler);
    }

    // Where the agent script is: beside the program when run from a build folder, else where
    // the package installed it. Empty when neither has it.
    static QString findScript(const QString& executableFolder);

private:
    void ownerChanged(const QString& newOwner);
    void loadWithRetries(int attemptsLeft);

    QDBusConnection m_bus;
    QString m_scriptPath;
    const TraceLog& m_trace;
    QDBusServiceWatcher m_watcher;
    std::function<void(const QString&)> m_kwinChanged;
    bool m_loaded = false;
};
