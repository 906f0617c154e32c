// LitZoneWindow: hidden by its shape instead of unmapped or moved away: a window shown again is
// painted again in full, and one moved beyond the monitors is exposed again in full when it comes
// back, while a mapped window shaped away keeps its pixels in place (with a compositor, in the
// window's own pixmap).
#include "ui/overlay/LitZoneWindow.h"

#include "ui/overlay/OverlayWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A shape wholly outside the window leaves nothing of it; an empty region would clear the shape.
QRegion nothingShown() {
    return QRegion(-2, -2, 1, 1);
}

} // namespace

LitZoneWindow::LitZoneWindow(const QRect& place, Paint paint)
    : QWidget(nullptr, OverlayWindow::kWindowFlags)
    , m_place(place)
    , m_paint(std::move(paint)) {
    OverlayWindow::preparePreviewWindow(*this);
    setWindowTitle(QStringLiteral("Paneforge preview zone"));
    resize(place.size());
    setMask(nothingShown());
}

void LitZoneWindow::showOver(const QPoint& previewOrigin) {
    move(previewOrigin + m_place.topLeft());
    // The whole window as its shape, not a cleared one: clearing it would repaint the window.
    if (m_parked)
        setMask(QRegion(rect()));
    m_parked = false;
    show();
    // The dragged window may have been raised since, and the preview with it.
    raise();
}

void LitZoneWindow::park() {
    if (m_parked)
        return;
    m_parked = true;
    setMask(nothingShown());
}

void LitZoneWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.translate(-m_place.topLeft());
    m_paint(painter, event->region().translated(m_place.topLeft()));
}
