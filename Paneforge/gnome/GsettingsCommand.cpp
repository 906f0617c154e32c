// GsettingsCommand: one gsettings process per call, waited for with a time-out (the tool talks to
// dconf over the session bus, which may hang when the session is broken).
#include "gnome/GsettingsCommand.h"

#include <QProcess>
#include <QStringList>

namespace {

constexpr int kTimeoutMs = 10000;

struct Outcome {
    bool ran = false;
    int status = -1;
    std::string output;
    std::string errors;
};

Outcome runGsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    Outcome outcome;
    if (!process.waitForStarted(kTimeoutMs)) {
        outcome.errors = "gsettings could not be started: " + process.errorString().toStdString();
        return outcome;
    }
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        outcome.errors = "gsettings did not answer";
        return outcome;
    }
    outcome.ran = process.exitStatus() == QProcess::NormalExit;
    outcome.status = process.exitCode();
    outcome.output = process.readAllStandardOutput().trimmed().toStdString();
    outcome.errors = process.readAllStandardError().trimmed().toStdString();
    return outcome;
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

Expected<std::string> GsettingsCommand::get(const std::string& schema,
                                            const std::string& key) const {
    const Outcome outcome = runGsettings({QStringLiteral("get"), q(schema), q(key)});
    if (!outcome.ran || outcome.status != 0)
        return Error{"cannot read " + schema + " " + key + ": " + outcome.errors};
    return outcome.output;
}

Expected<Done> GsettingsCommand::set(const std::string& schema, const std::string& key,
                                     const std::string& value) const {
    const Outcome outcome = runGsettings({QStringLiteral("set"), q(schema), q(key), q(value)});
    if (!outcome.ran || outcome.status != 0)
        return Error{"cannot write " + schema + " " + key + ": " + outcome.errors};
    return Done{};
}
