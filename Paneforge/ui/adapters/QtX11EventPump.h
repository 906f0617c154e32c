// QtX11EventPump: drives Paneforge's X11 connection (any EventSource) from the Qt main loop:
// socket, timers, and the events xcb queued while someone waited for a reply. It interprets
// no event.
#pragma once

#include "logic/ports/EventSource.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

class QtX11EventPump : public QObject {
    Q_OBJECT
public:
    explicit QtX11EventPump(EventSource& connection, QObject* parent = nullptr);

private:
    void socketReadable();
    void endBatch();
    void pump();
    void pumpQueued();
    void afterDispatch();
    void rearmTimer();

    EventSource& m_connection;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    // While a stream of events comes in, the socket is left unwatched for a moment so that
    // they are read together; this timer ends the pause.
    QTimer m_batchTimer;
    std::chrono::steady_clock::time_point m_lastSocketRead;
    int m_quickWakeups = 0;
};
