// CustomWindowController: presenting is show, raise and activate; the window manager decides
// whether activation is honoured (focus-stealing prevention), which is what a user expects.
#include "ui/windows/CustomWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

CustomWindowController::CustomWindowController(QWidget* content)
    : QWidget(nullptr, Qt::Window)
    , m_content(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setWindowTitle(content->windowTitle());
    makeWhite(this);
}

CustomWindowController::~CustomWindowController() = default;

void CustomWindowController::makeWhite(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void CustomWindowController::centreOnScreen(QWidget* window) {
    window->adjustSize();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void CustomWindowController::present() {
    centreOnScreen(this);
    show();
    raise();
    activateWindow();
}
