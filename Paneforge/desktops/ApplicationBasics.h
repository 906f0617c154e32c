// ApplicationBasics: what every desktop's start-up needs before it builds its parts, and keeps
// until the end: the single-instance socket, the texts in the user's language (Qt's own too), the
// settings and their file watch. Runs once this process holds the single-instance lock (so a
// socket file that is there is a crashed one's). Saves what is still unsaved when it ends.
#pragma once

#include "logic/app/Localizer.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/EventLoopStallMonitor.h"
#include "ui/adapters/QtSettingsFileWatcher.h"
#include "ui/adapters/QtSingleInstance.h"

#include <QTranslator>

#include <memory>
#include <string>
#include <vector>

class ApplicationBasics {
public:
    ApplicationBasics(const QString& socketPath, const TraceLog& trace);
    ~ApplicationBasics();
    ApplicationBasics(const ApplicationBasics&) = delete;
    ApplicationBasics& operator=(const ApplicationBasics&) = delete;

    QtSingleInstance& singleInstance() { return m_singleInstance; }
    const std::vector<std::string>& preferredLanguages() const { return m_preferredLanguages; }
    const Localizer& localizer() const { return m_localizer; }
    SettingsStore& settings() { return m_settings; }

private:
    bool installQtTranslations();

    const TraceLog& m_trace;
    // For the tests and benchmarks that measure how long the loop is kept from a click.
    const std::unique_ptr<EventLoopStallMonitor> m_stallMonitor;
    QtSingleInstance m_singleInstance;
    const std::vector<std::string> m_preferredLanguages;
    const Localizer m_localizer;
    QTranslator m_qtTranslator;
    const bool m_qtTranslationsInstalled;
    SettingsStore m_settings;
    // Edits by hand while Paneforge runs take effect (shortcuts are grabbed again).
    QtSettingsFileWatcher m_settingsWatcher;
};
