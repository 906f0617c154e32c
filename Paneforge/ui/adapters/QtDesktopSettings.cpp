// QtDesktopSettings: gsettings and xfconf-query print the value; KConfig files are INI files.
#include "ui/adapters/QtDesktopSettings.h"

#include "logic/ports/ProgramRunner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

std::optional<bool> parseFlag(QString text) {
    text = text.trimmed().toLower();
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return std::nullopt;
}

void runTool(ProgramRunner& runner, const std::string& program,
             const std::vector<std::string>& arguments,
             WindowManagerQuirksTable::SettingRead done) {
    runner.run(program, arguments, [done = std::move(done)](Expected<std::string> text) {
        done(text ? parseFlag(QString::fromStdString(text.value())) : std::nullopt);
    });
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

void readFlag(ProgramRunner& runner, const DesktopSetting& setting,
              WindowManagerQuirksTable::SettingRead done) {
    const std::string where(setting.where);
    const std::string key(setting.key);
    switch (setting.store) {
    case DesktopSetting::Store::gsettings:
        runTool(runner, "gsettings", {"get", where, key}, std::move(done));
        return;
    case DesktopSetting::Store::xfconf:
        runTool(runner, "xfconf-query", {"-c", where, "-p", key}, std::move(done));
        return;
    case DesktopSetting::Store::kconfig:
        done(readKConfig(QString::fromStdString(where), QString::fromStdString(key)));
        return;
    case DesktopSetting::Store::none:
        break;
    }
    done(std::nullopt);
}

void findDoubleSnappingDesktop(ProgramRunner& runner, std::string_view windowManagerName,
                               WindowManagerQuirksTable::DesktopFound done) {
    WindowManagerQuirksTable::doubleSnappingDesktop(
        windowManagerName,
        [&runner](const DesktopSetting& setting, WindowManagerQuirksTable::SettingRead read) {
            readFlag(runner, setting, std::move(read));
        },
        std::move(done));
}

} // namespace QtDesktopSettings
