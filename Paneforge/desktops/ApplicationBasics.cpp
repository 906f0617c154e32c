// ApplicationBasics: see the header.
#include "desktops/ApplicationBasics.h"

#include "desktops/LostDisplay.h"
#include "logic/app/PreferredLanguages.h"
#include "logic/app/Translations.h"
#include "ui/adapters/QtTranslationFiles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <iostream>

namespace {

// Builds the start-up state member by member, where the order matters: the languages found in the
// environment choose the texts, the language of the loaded texts chooses Qt's translation, and the
// settings exist before the watcher that is given them. The destructor writes what is still
// pending and takes back the pointer LostDisplay was given.
Localizer loadTexts(const std::vector<std::string>& preferredLanguages, const TraceLog& trace) {
    Localizer localizer = Translations::load(
        preferredLanguages, QtTranslationFiles::reader(QtTranslationFiles::installedFolder()),
        std::cerr);
    trace.write("start-up: texts in " + localizer.language());
    return localizer;
}

} // namespace

ApplicationBasics::ApplicationBasics(const QString& socketPath, const TraceLog& trace)
    : m_trace(trace)
    , m_stallMonitor(EventLoopStallMonitor::fromEnvironment(trace))
    , m_singleInstance(socketPath)
    , m_preferredLanguages(
          PreferredLanguages::fromEnvironment(PreferredLanguages::processEnvironment()))
    , m_localizer(loadTexts(m_preferredLanguages, trace))
    , m_qtTranslationsInstalled(installQtTranslations())
    , m_settings(SettingsStore::defaultFile(), std::cerr)
    , m_settingsWatcher(m_settings) {
    LostDisplay::saveOnLeaving(&m_settings);
}

// The body runs before the members are destroyed, so m_settings can still be written and
// LostDisplay drops its pointer while the store exists.
ApplicationBasics::~ApplicationBasics() {
    if (auto written = m_settings.synchronizeIfPending(); !written)
        m_trace.write("quit: could not save the settings: " + written.error().description);
    LostDisplay::saveOnLeaving(nullptr);
}

// Qt's own texts (key names in menus and recorders, "Strg" for Ctrl in German) follow the same
// language, when the desktop has Qt's translations installed.
bool ApplicationBasics::installQtTranslations() {
    // Runs inside the initializer of m_qtTranslationsInstalled, so m_localizer and m_qtTranslator
    // must stay declared before that member.
    if (!m_qtTranslator.load(QLocale(QString::fromStdString(m_localizer.language())),
                             QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&m_qtTranslator);
}
