// QtTranslationFiles: a table larger than any real translation is refused rather than read.
#include "ui/adapters/QtTranslationFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace QtTranslationFiles {

namespace {
constexpr qint64 kMaxTableSize = 1 << 20;

std::optional<std::string> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTableSize)
        return std::nullopt;
    return file.readAll().toStdString();
}
} // namespace

QString installedFolder() {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../share/paneforge/translations"));
}

Translations::TableReader reader(const QString& folder) {
    return [folder](const std::string& language) -> std::optional<std::string> {
        const QString name = QString::fromStdString(language) + QStringLiteral(".json");
        if (auto installed = readFile(QDir(folder).filePath(name)))
            return installed;
        return readFile(QStringLiteral(":/translations/") + name);
    };
}

} // namespace QtTranslationFiles
