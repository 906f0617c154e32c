// LitZoneWindow: parked beyond every monitor instead of hidden: a window shown again is painted
// again in full, while a mapped window keeps its pixels (with a compositor, the window's own
// pixmap) wherever it is moved.
#include "ui/overlay/LitZoneWindow.h"

#include "ui/overlay/OverlayWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// X coordinates are 16 bits: far enough from any monitor, with room for the window's size.
constexpr QPoint kParked(-30000, -30000);

} // namespace

LitZoneWindow::LitZoneWindow(const QRect& place, Paint paint)
    : QWidget(nullptr, OverlayWindow::kWindowFlags)
    , m_place(place)
    , m_paint(std::move(paint)) {
    OverlayWindow::preparePreviewWindow(*this);
    setWindowTitle(QStringLiteral("Paneforge preview zone"));
    setGeometry(QRect(kParked, place.size()));
}

void LitZoneWindow::showOver(const QPoint& previewOrigin) {
    move(previewOrigin + m_place.topLeft());
    m_parked = false;
    show();
    // The dragged window may have been raised since, and the preview with it.
    raise();
}

void LitZoneWindow::park() {
    if (m_parked)
        return;
    m_parked = true;
    move(kParked);
}

void LitZoneWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.translate(-m_place.topLeft());
    m_paint(painter, event->region().translated(m_place.topLeft()));
}
