// QtX11EventPump: a read notifier, a single-shot timer for the next deadline, and a drain before
// the loop sleeps.
#include "ui/adapters/QtX11EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

namespace {

// Wake-ups for the socket closer together than this are quick: a window being dragged sends a
// ConfigureNotify for every pointer motion, and waking for each one cost more than handling it.
// A run of quick wake-ups long enough is a stream, read once per batch, a fraction of a display
// frame. A shortcut's placement brings only a few quick wake-ups (the frame's notifications, the
// window manager's answers it waits on), so it is never held; nor is an event after a quiet
// moment.
constexpr auto kQuickGap = std::chrono::milliseconds(1);
constexpr int kStreamWakeups = 16;
constexpr auto kStreamBatch = std::chrono::milliseconds(2);

} // namespace

QtX11EventPump::QtX11EventPump(EventSource& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_notifier(connection.fileDescriptor(), QSocketNotifier::Read) {
    m_timer.setSingleShot(true);
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_batchTimer, &QTimer::timeout, this, &QtX11EventPump::endBatch);
    connect(&m_notifier, &QSocketNotifier::activated, this, &QtX11EventPump::socketReadable);
    connect(&m_timer, &QTimer::timeout, this, &QtX11EventPump::pump);
    // Replies read outside dispatch() leave their events in xcb's queue, where the socket
    // notifier cannot see them; drain before every sleep.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &QtX11EventPump::pumpQueued);
    QMetaObject::invokeMethod(this, &QtX11EventPump::pump, Qt::QueuedConnection);
}

void QtX11EventPump::socketReadable() {
    const auto now = std::chrono::steady_clock::now();
    m_quickWakeups = now - m_lastSocketRead < kQuickGap ? m_quickWakeups + 1 : 0;
    m_lastSocketRead = now;
    pump();
    if (m_quickWakeups >= kStreamWakeups && m_notifier.isEnabled()) {
        m_notifier.setEnabled(false);
        m_batchTimer.start(kStreamBatch);
    }
}

void QtX11EventPump::endBatch() {
    if (m_connection.hasError())
        return;
    m_notifier.setEnabled(true);
    m_lastSocketRead = std::chrono::steady_clock::now();
    pump();
    // What came in during the pause was read now. The stream's next event, coming quickly,
    // starts another pause at once; one after a quiet moment starts the count afresh.
    m_quickWakeups = kStreamWakeups - 1;
}

void QtX11EventPump::pump() {
    m_connection.dispatch();
    afterDispatch();
}

// The socket itself is watched by the notifier: reading it here again before every sleep would
// cost a system call that finds nothing.
void QtX11EventPump::pumpQueued() {
    m_connection.dispatchQueued();
    afterDispatch();
}

void QtX11EventPump::afterDispatch() {
    if (m_connection.hasError()) {
        m_notifier.setEnabled(false);
        m_timer.stop();
        m_batchTimer.stop();
        return;
    }
    rearmTimer();
}

void QtX11EventPump::rearmTimer() {
    const auto deadline = m_connection.nextDeadline();
    if (!deadline) {
        m_timer.stop();
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    m_timer.start(static_cast<int>(std::max<long long>(0, wait.count())));
}
