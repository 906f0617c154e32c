// QtSettingsFileWatcher: the link's folder and its target's folder (they differ when settings.json
// is a link into a dotfiles repository); the set is renewed after each change, since a link may
// now point elsewhere.
#include "ui/adapters/QtSettingsFileWatcher.h"

#include "logic/settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

QtSettingsFileWatcher::QtSettingsFileWatcher(SettingsStore& settings)
    : m_settings(settings) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_settings.reloadFromDisk();
        watch();
    });
    const auto changed = [this] { m_settle.start(); };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    // A first start has no folder yet; the first write would make it where nothing watches.
    QDir().mkpath(QFileInfo(QString::fromStdString(m_settings.file().string())).absolutePath());
    watch();
}

void QtSettingsFileWatcher::watch() {
    QStringList wanted;
    const QString file = QString::fromStdString(m_settings.file().string());
    wanted << QFileInfo(file).absolutePath();
    const QString target = QString::fromStdString(m_settings.writtenFile().string());
    wanted << QFileInfo(target).absolutePath();
    // The file itself too: an edit in place (no rename) changes no folder.
    if (QFileInfo::exists(target))
        wanted << target;
    wanted.removeDuplicates();
    const QStringList present = m_watcher.files() + m_watcher.directories();
    for (const QString& path : wanted)
        if (!present.contains(path) && QFileInfo::exists(path))
            m_watcher.addPath(path);
}
