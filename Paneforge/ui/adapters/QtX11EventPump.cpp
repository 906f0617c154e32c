// QtX11EventPump: a read notifier, a single-shot timer for the next deadline, and a drain before
// the loop sleeps.
#include "ui/adapters/QtX11EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

QtX11EventPump::QtX11EventPump(EventSource& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_notifier(connection.fileDescriptor(), QSocketNotifier::Read) {
    m_timer.setSingleShot(true);
    connect(&m_notifier, &QSocketNotifier::activated, this, &QtX11EventPump::pump);
    connect(&m_timer, &QTimer::timeout, this, &QtX11EventPump::pump);
    // Replies read outside dispatch() leave their events in xcb's queue, where the socket
    // notifier cannot see them; drain before every sleep.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &QtX11EventPump::pumpQueued);
    QMetaObject::invokeMethod(this, &QtX11EventPump::pump, Qt::QueuedConnection);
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
