// QtProgramRunner: a missing program, a crash, a non-zero status and a time-out are all errors;
// a program that hangs is killed, never left behind.
#include "ui/adapters/QtProgramRunner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {
// More than any keybinding list; a tool that prints more is not answering our question.
constexpr qint64 kMaxOutput = 1 << 20;
} // namespace

Expected<std::string> QtProgramRunner::output(const std::string& program,
                                              const std::vector<std::string>& arguments) {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty())
        return Error{program + " is not installed"};
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, list, QIODevice::ReadOnly);
    if (!process.waitForStarted(m_timeoutMs))
        return Error{program + " did not start: " + process.errorString().toStdString()};
    if (!process.waitForFinished(m_timeoutMs)) {
        process.kill();
        process.waitForFinished(m_timeoutMs);
        return Error{program + " did not finish in time"};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Error{
            program + " failed: " +
            QString::fromLocal8Bit(process.readAllStandardError()).trimmed().toStdString()};
    const QByteArray text = process.readAllStandardOutput();
    if (text.size() > kMaxOutput)
        return Error{program + " printed more than a list of key bindings"};
    return text.toStdString();
}
