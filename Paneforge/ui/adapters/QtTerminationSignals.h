// QtTerminationSignals: SIGTERM, SIGINT and SIGHUP (a logout) end Paneforge through the main
// loop, so pending settings are saved as at a normal quit. The handler only writes to a pipe;
// everything else happens on the main thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

class QtTerminationSignals : public QObject {
    Q_OBJECT
public:
    // onSignal runs on the main thread, once per signal received.
    explicit QtTerminationSignals(std::function<void(int signal)> onSignal);
    ~QtTerminationSignals() override;
    // False when the pipe or the handlers could not be set up (the reason was traced by caller).
    bool isActive() const { return m_notifier != nullptr; }

private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_readEnd = -1;
};
