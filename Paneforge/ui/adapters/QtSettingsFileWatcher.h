// QtSettingsFileWatcher: notices when the settings file changes on disk (a hand edit, a dotfiles
// checkout) and asks the store to take the file in. Watches the folders, because an editor that
// saves by renaming replaces the file a watch on the file itself would follow.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class SettingsStore;

class QtSettingsFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit QtSettingsFileWatcher(SettingsStore& settings);

private:
    void watch();

    SettingsStore& m_settings;
    QFileSystemWatcher m_watcher;
    // An editor's save is several changes in a row; one reload after the burst.
    QTimer m_settle;
};
