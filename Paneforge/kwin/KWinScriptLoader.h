// KWinScriptLoader: loads Paneforge's agent script into KWin over D-Bus, runs it, unloads it at
// quit, and loads it again whenever KWin comes back (a restart or a crash), the agent does not
// say hello soon after its run, or it goes silent. Every call is asynchronous: the interface
// thread never waits for KWin. Hides the object path that differs between KWin 5.27 (/<id>) and
// 6 (/Scripting/Script<id>).
//
// KWin loads a private copy of the agent (mode 0600 in the user's runtime folder) that carries
// a nonce of this run: the bridge accepts a hello only with it, so another script inside KWin,
// which shares the agent's bus connection, cannot pass for the agent.
#pragma once

#include "logic/support/Expected.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class TraceLog;

class KWinScriptLoader final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kKWinService = "org.kde.KWin";
    static constexpr const char* kPluginName = "paneforge-agent";
    // How long the agent has to say hello after KWin ran it.
    static constexpr std::chrono::milliseconds kHelloDeadline{4000};
    // How long one call to KWin's scripting interface may take.
    static constexpr std::chrono::milliseconds kCallTimeout{5000};
    // Between failed attempts: doubling from the first to the last.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{250};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30000};

    // runtimeFolder: where the per-run copy of the agent goes (the user's runtime folder).
    KWinScriptLoader(QDBusConnection bus, QString scriptPath, QString runtimeFolder,
                     const TraceLog& trace);
    ~KWinScriptLoader() override;

    // Loads and runs the agent (a leftover of an earlier run is unloaded first). firstOutcome
    // hears once whether KWin ran it; later attempts (retries, reloads) only trace.
    void start(std::function<void(Expected<Done>)> firstOutcome);
    // The nonce every hello of this run's agent carries.
    const QString& nonce() const { return m_nonce; }
    // The agent said hello: the load is confirmed and the private copy is no longer needed.
    void agentSaidHello();
    // The agent stopped answering: unload it and load it again.
    void reload(const std::string& why);
    // Unloads the agent at quit, waiting for KWin at most a moment.
    void unloadAtQuit();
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
    void attempt();
    void checkLeftover();
    void loadCopy();
    void runScript(int id, bool kwin6Path);
    void attemptFailed(const std::string& why);
    void scheduleRetry();
    void reportFirstOutcome(Expected<Done> outcome);
    Expected<QString> writePrivateCopy();
    void removePrivateCopy();
    // Sends call asynchronously; then() runs with the reply (or the error) unless a newer attempt
    // began meanwhile.
    void callKWin(const QDBusMessage& call, std::function<void(const QDBusMessage&)> then);

    QDBusConnection m_bus;
    QString m_scriptPath;
    QString m_runtimeFolder;
    QString m_copyPath;
    QString m_nonce;
    const TraceLog& m_trace;
    QDBusServiceWatcher m_watcher;
    std::function<void(const QString&)> m_kwinChanged;
    std::function<void(Expected<Done>)> m_firstOutcome;
    // Each attempt's number: replies to an earlier attempt's calls are ignored.
    int m_attempt = 0;
    int m_failedAttempts = 0;
    bool m_helloSinceAttempt = false;
    QTimer m_retryTimer;
    QTimer m_helloTimer;
};
