// QtProcessLauncher: QProcess::startDetached passes the arguments as an argv, never a command line.
#include "ui/adapters/QtProcessLauncher.h"

#include <QProcess>
#include <QStringList>

Expected<Done> QtProcessLauncher::startDetached(const std::string& program,
                                                const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    if (!QProcess::startDetached(QString::fromStdString(program), list))
        return Error{"could not start " + program};
    return Done{};
}
