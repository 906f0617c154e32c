// pf-wayland-window: a plain native Wayland window for tests on the Wayland rig (no Xwayland).
// Usage: pf-wayland-window TITLE [WIDTH HEIGHT]; prints "ready" once the window is exposed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor(90, 140, 200));
    }
    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_announced) {
            m_announced = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }

private:
    bool m_announced = false;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    PlainWindow window;
    window.setTitle(argc > 1 ? QString::fromLocal8Bit(argv[1])
                             : QStringLiteral("pf-wayland-window"));
    window.resize(argc > 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 400,
                  argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 300);
    window.show();
    return app.exec();
}
