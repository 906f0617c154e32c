// The smallest Qt tray program: an icon (the same SVG as Paneforge's) with a one-item menu, built
// with the same compiler, flags and Qt as Paneforge. scripts/bench puts Paneforge's resident memory
// next to this program's.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMenu menu;
    QObject::connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &app,
                     &QApplication::quit);
    QSystemTrayIcon tray(QIcon(QStringLiteral(PANEFORGE_TRAY_ICON)));
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
