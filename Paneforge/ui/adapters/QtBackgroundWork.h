// QtBackgroundWork: runs work that must stay sequential and blocks (a chain of tool runs, each
// waiting for the last) on Qt's global thread pool, and hands its result back on the interface
// thread. Never a nested event loop. The work must touch nothing of the interface thread's.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <functional>

namespace QtBackgroundWork {

// `done` runs from the interface thread's loop once `work` returned. QCoreApplication waits
// for the pool when it ends, so work still running at quit finishes first; its `done` is then
// dropped with the loop.
template <typename Result>
void run(std::function<Result()> work, std::function<void(Result)> done) {
    QObject* const application = QCoreApplication::instance();
    QThreadPool::globalInstance()->start(
        [work = std::move(work), done = std::move(done), application] {
            const Result result = work();
            QMetaObject::invokeMethod(
                application, [done, result] { done(result); }, Qt::QueuedConnection);
        });
}

} // namespace QtBackgroundWork
