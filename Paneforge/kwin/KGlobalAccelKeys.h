// KGlobalAccelKeys: gives the shortcuts the KWin agent registered their keys on KDE's shortcut
// service (org.kde.kglobalaccel), which otherwise keeps the first key it ever saw for them. Never
// waits for the service: each call is asynchronous and bounded, and a service that does not
// answer in time gives the status of no answer.
#pragma once

#include "bridge/ShortcutKeyAssigner.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>

#include <chrono>
#include <vector>

class TraceLog;

class KGlobalAccelKeys final : public QObject, public ShortcutKeyAssigner {
    Q_OBJECT

public:
    // How long KDE's shortcut service has to answer one call.
    static constexpr std::chrono::milliseconds kCallTimeout{3000};
    // How long the keys taken back as Paneforge quits may hold it up.
    static constexpr std::chrono::milliseconds kQuitCallTimeout{500};

    KGlobalAccelKeys(QDBusConnection bus, const TraceLog& trace);
    // Waits for the calls sent since quitting(), each bounded by kQuitCallTimeout.
    ~KGlobalAccelKeys() override;

    void assign(const std::string& name, const std::string& text,
                const std::optional<Shortcut>& shortcut, Answer answer) override;
    // Paneforge quits: later calls (the keys taken back by the binders' unbind) are bounded by
    // kQuitCallTimeout and reach KDE before the connection closes. Their answers are not told.
    void quitting();

private:
    QDBusConnection m_bus;
    const TraceLog& m_trace;
    bool m_quitting = false;
    std::vector<QDBusPendingCall> m_callsAtQuit;
};
