// QtProgramRunner: a missing program, a crash, a non-zero status, too much output and a time-out
// are all errors; the output bound holds while reading, so a tool that prints without end is
// killed as soon as it passes it, never buffered whole. A program that hangs is killed, never
// left behind.
#include "ui/adapters/QtProgramRunner.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// What is kept of the error output for the message: its start says what went wrong.
constexpr qint64 kMaxErrorBytes = 4096;

// One run: the process, its time limit and what it printed so far; calls back once.
struct Run {
    std::string program;
    ProgramRunner::Finished finished;
    QByteArray output;
    QByteArray errors;
    bool done = false;
};

} // namespace

QtProgramRunner::~QtProgramRunner() {
    // The processes' children go with m_running; their finished() must not reach a caller that
    // is gone too, so they are cut off first.
    for (QProcess* process : m_running.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

void QtProgramRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                          Finished finished) {
    auto state = std::make_shared<Run>();
    state->program = program;
    state->finished = std::move(finished);
    auto* process = new QProcess(&m_running);
    auto* timer = new QTimer(process);
    QObject* const runner = &m_running;
    // Called once, after run() returned: a program that is missing is answered from the loop
    // too, so the caller sees one order whatever happened.
    const auto finish = [state, process, runner](Expected<std::string> result) {
        if (state->done)
            return;
        state->done = true;
        process->disconnect();
        // Killed at once, and gone once it has ended (a QProcess destroyed while its process
        // runs waits for it).
        if (process->state() != QProcess::NotRunning) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        } else {
            process->deleteLater();
        }
        QTimer::singleShot(0, runner,
                           [finished = std::move(state->finished),
                            result = std::move(result)]() mutable { finished(std::move(result)); });
    };

    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty()) {
        finish(Error{program + " is not installed"});
        return;
    }
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    const qint64 maxOutput = m_limits.maxOutputBytes;
    QObject::connect(
        process, &QProcess::readyReadStandardOutput, process, [state, process, maxOutput, finish] {
            state->output += process->readAllStandardOutput();
            if (state->output.size() > maxOutput)
                finish(Error{state->program + " printed more than a list of key bindings"});
        });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [state, process] {
        const QByteArray more = process->readAllStandardError();
        state->errors += more.left(std::max<qint64>(0, kMaxErrorBytes - state->errors.size()));
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [state, process, finish](QProcess::ProcessError error) {
                         // A crash or a kill ends in finished() too, which says it better.
                         if (error == QProcess::FailedToStart)
                             finish(Error{state->program + " did not start: " +
                                          process->errorString().toStdString()});
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [state, process, maxOutput, finish](int exitCode, QProcess::ExitStatus status) {
            state->output += process->readAllStandardOutput();
            if (state->output.size() > maxOutput) {
                finish(Error{state->program + " printed more than a list of key bindings"});
                return;
            }
            state->errors += process->readAllStandardError().left(kMaxErrorBytes);
            if (status != QProcess::NormalExit || exitCode != 0) {
                finish(Error{state->program + " failed: " +
                             QString::fromLocal8Bit(state->errors).trimmed().toStdString()});
                return;
            }
            finish(state->output.toStdString());
        });
    timer->setSingleShot(true);
    const int timeoutMs = m_limits.timeoutMs;
    QObject::connect(timer, &QTimer::timeout, process, [state, timeoutMs, finish] {
        finish(Error{state->program + " did not finish in " + std::to_string(timeoutMs / 1000) +
                     " s"});
    });
    timer->start(timeoutMs);
    process->start(path, list, QIODevice::ReadOnly);
}
