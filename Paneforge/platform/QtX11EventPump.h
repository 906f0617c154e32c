// QtX11EventPump: drives an X11Connection from the Qt main loop (socket, timers, and the events
// xcb queued while someone waited for a reply). It interprets no event.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

class X11Connection;

class QtX11EventPump : public QObject {
    Q_OBJECT
public:
    explicit QtX11EventPump(X11Connection& connection, QObject* parent = nullptr);

private:
    void pump();
    void rearmTimer();

    X11Connection& m_connection;
    QSocketNotifier m_notifier;
    QTimer m_timer;
};
