// QtOutputIdentities: see the header.
#include "ui/adapters/QtOutputIdentities.h"

#include <QGuiApplication>
#include <QScreen>

// Reduces Qt's screen signals to one callback that carries no details; outputs() needs no instance
// and reads the current screens afresh on each call.
QtOutputIdentities::QtOutputIdentities(std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , m_changed(std::move(changed)) {
    // Screens already present send no screenAdded, so they are watched here, without calling
    // m_changed.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        m_changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { m_changed(); });
}

void QtOutputIdentities::watch(QScreen* screen) {
    // Fires on a resize as well as a move; the connection ends with the screen or this object, so
    // a removed screen needs no unwatching.
    connect(screen, &QScreen::geometryChanged, this, [this] { m_changed(); });
}

std::vector<FramedOutput> QtOutputIdentities::outputs() {
    std::vector<FramedOutput> outputs;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        // Position and size, not opposite corners: a 1920x1080 screen right of an equal one gives
        // {1920, 0, 1920, 1080}.
        outputs.push_back({{frame.x(), frame.y(), frame.width(), frame.height()},
                           {screen->name().toStdString(), screen->manufacturer().toStdString(),
                            screen->model().toStdString(), screen->serialNumber().toStdString()}});
    }
    return outputs;
}
