// EventLoopStallMonitor: measures how late the interface thread's event loop serves a repeating
// timer, and traces every stall past a threshold and the worst one at the end. It only watches:
// nothing else runs in its timer. Off unless PANEFORGE_STALL_MONITOR=1 (with the trace on).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class TraceLog;

class EventLoopStallMonitor final : public QObject {
public:
    struct Options {
        // How often the timer asks to run; its lateness is what a click or a D-Bus call waiting
        // in the queue at that moment would have waited.
        std::chrono::milliseconds interval{10};
        // Stalls up to this are not worth a trace line each (the worst is still traced at the end).
        std::chrono::milliseconds reportAbove{50};
    };

    // A monitor when PANEFORGE_STALL_MONITOR is "1" and the trace is on; none otherwise.
    static std::unique_ptr<EventLoopStallMonitor> fromEnvironment(const TraceLog& trace);

    EventLoopStallMonitor(Options options, const TraceLog& trace);
    // Traces "event loop: worst stall N ms in S s".
    ~EventLoopStallMonitor() override;

    std::chrono::milliseconds worstStall() const { return m_worst; }

private:
    void tick();

    Options m_options;
    const TraceLog& m_trace;
    QTimer m_timer;
    QElapsedTimer m_sinceLastTick;
    QElapsedTimer m_sinceStart;
    std::chrono::milliseconds m_worst{0};
};
