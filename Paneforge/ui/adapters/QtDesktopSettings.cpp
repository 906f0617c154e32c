// QtDesktopSettings: gsettings and xfconf-query print the value; KConfig files are INI files.
#include "ui/adapters/QtDesktopSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

constexpr int kToolTimeoutMs = 1000;

std::optional<bool> parseFlag(QString text) {
    text = text.trimmed().toLower();
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

std::optional<bool> runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return parseFlag(QString::fromUtf8(process.readAllStandardOutput()));
}

std::optional<bool> readKConfig(const QString& file, const QString& groupAndKey) {
    const QString group = groupAndKey.section('/', 0, 0);
    const QString key = groupAndKey.section('/', 1);
    QFile config(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                     .filePath(file));
    if (!config.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&config);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inGroup = line == QStringLiteral("[%1]").arg(group);
            continue;
        }
        if (inGroup && line.section('=', 0, 0).trimmed() == key)
            return parseFlag(line.section('=', 1));
    }
    return std::nullopt;
}

} // namespace

namespace QtDesktopSettings {

std::optional<bool> readFlag(const DesktopSetting& setting) {
    const QString where = QString::fromUtf8(setting.where.data(), qsizetype(setting.where.size()));
    const QString key = QString::fromUtf8(setting.key.data(), qsizetype(setting.key.size()));
    switch (setting.store) {
    case DesktopSetting::Store::gsettings:
        return runTool("gsettings", {"get", where, key});
    case DesktopSetting::Store::xfconf:
        return runTool("xfconf-query", {"-c", where, "-p", key});
    case DesktopSetting::Store::kconfig:
        return readKConfig(where, key);
    case DesktopSetting::Store::none:
        break;
    }
    return std::nullopt;
}

} // namespace QtDesktopSettings
