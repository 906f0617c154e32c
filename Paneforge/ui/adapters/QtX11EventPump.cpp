// QtX11EventPump: a read notifier, a single-shot timer for the next deadline, and a drain before
// the loop sleeps.
#include "ui/adapters/QtX11EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

namespace {

// Wake-ups for the socket closer together than this are a stream: a window being dragged sends
// a ConfigureNotify for every pointer motion, and waking for each one cost more than handling
// it. A stream is then read once per batch, a fraction of a display frame; an event after a
// quiet moment (a key press) is read at once.
constexpr auto kStreamGap = std::chrono::milliseconds(1);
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
    const bool stream = now - m_lastSocketRead < kStreamGap;
    m_lastSocketRead = now;
    pump();
    if (stream && m_notifier.isEnabled()) {
        m_notifier.setEnabled(false);
        m_batchTimer.start(kStreamBatch);
    }
}

void QtX11EventPump::endBatch() {
    if (m_connection.hasError())
        return;
    m_notifier.setEnabled(true);
    // What came in during the pause is read now; the next event of the stream starts another.
    socketReadable();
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
