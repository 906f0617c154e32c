// LostDisplay: see the header.
#include "desktops/LostDisplay.h"

#include "logic/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

// The settings to save when the display goes away, and the thread that may touch them.
std::atomic<SettingsStore*> g_settingsToSave{nullptr};
std::thread::id g_mainThread;
QtMessageHandler g_qtMessageHandler = nullptr;

void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        LostDisplay::leave();
    if (g_qtMessageHandler)
        g_qtMessageHandler(type, context, message);
}

} // namespace

namespace LostDisplay {

void rememberMainThread() {
    g_mainThread = std::this_thread::get_id();
}

void saveOnLeaving(SettingsStore* settings) {
    g_settingsToSave = settings;
}

void leave() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::cout << "Fatal error: lost the connection to the X server" << std::endl;
    if (std::this_thread::get_id() == g_mainThread) {
        if (SettingsStore* settings = g_settingsToSave.exchange(nullptr))
            settings->synchronizeIfPending();
        std::_Exit(1);
    }
    // Qt's event thread: the store belongs to the main thread, which is asked to save and
    // leave; if it cannot (it is stuck), this thread leaves without the save.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { leave(); }, Qt::QueuedConnection);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::_Exit(1);
}

void takeOverQtsWarning() {
    g_qtMessageHandler = qInstallMessageHandler(handleQtMessage);
}

} // namespace LostDisplay
