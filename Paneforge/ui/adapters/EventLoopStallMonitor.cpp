// EventLoopStallMonitor: the timer and its lateness; see the header.
#include "ui/adapters/EventLoopStallMonitor.h"

#include "logic/support/TraceLog.h"

#include <cstdlib>
#include <string>

std::unique_ptr<EventLoopStallMonitor>
EventLoopStallMonitor::fromEnvironment(const TraceLog& trace) {
    const char* wanted = std::getenv("PANEFORGE_STALL_MONITOR");
    if (!trace.enabled() || !wanted || std::string(wanted) != "1")
        return nullptr;
    return std::make_unique<EventLoopStallMonitor>(Options{}, trace);
}

EventLoopStallMonitor::EventLoopStallMonitor(Options options, const TraceLog& trace)
    : m_options(options)
    , m_trace(trace) {
    // A precise timer: a coarse one may fire up to 5 % late by design, which would count as a
    // stall that never happened.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(static_cast<int>(m_options.interval.count()));
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    m_trace.write("event loop: watching for stalls over " +
                  std::to_string(m_options.reportAbove.count()) + " ms");
}

EventLoopStallMonitor::~EventLoopStallMonitor() {
    const double seconds =
        m_sinceStart.isValid() ? static_cast<double>(m_sinceStart.elapsed()) / 1000.0 : 0.0;
    m_trace.write("event loop: worst stall " + std::to_string(m_worst.count()) + " ms in " +
                  std::to_string(static_cast<long long>(seconds)) + " s");
}

void EventLoopStallMonitor::tick() {
    // The first tick only starts the clocks: the work before the loop ran (building the
    // desktop's parts) is start-up, not a stall of the running loop.
    if (!m_sinceLastTick.isValid()) {
        m_sinceLastTick.start();
        m_sinceStart.start();
        return;
    }
    const std::chrono::milliseconds late{m_sinceLastTick.restart() - m_options.interval.count()};
    if (late <= std::chrono::milliseconds{0})
        return;
    if (late > m_worst)
        m_worst = late;
    if (late > m_options.reportAbove)
        m_trace.write("event loop: stalled " + std::to_string(late.count()) + " ms");
}
