// OverlayWindow: an override-redirect window with an empty input shape, so the window manager
// neither manages, focuses nor lists it, and the pointer of the drag in progress passes through.
#include "ui/overlay/OverlayWindow.h"

#include "logic/ports/CompositorStatus.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

QColor OverlayWindow::fillColour() {
    return QColor::fromRgbF(133 / 255.f, 196 / 255.f, 1.f, .25f);
}

OverlayWindow::OverlayWindow(CompositorStatus& compositor, ToNativeGeometry toNative)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                           // Override-redirect: no frame, no taskbar entry, no focus from the
                           // window manager, and stacked above the managed window being dragged.
                           Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus |
                           // An empty input shape: pointer events reach what lies beneath.
                           Qt::WindowTransparentForInput)
    , m_compositor(compositor)
    , m_toNative(std::move(toNative)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Paneforge preview"));
    m_outline = !compositor.isCompositing();
    compositor.onCompositingChanged([this](bool compositing) { setOutline(!compositing); });
    updateShape();
}

// The status may outlive the preview; it must not call back into a destroyed window.
OverlayWindow::~OverlayWindow() {
    m_compositor.onCompositingChanged({});
}

void OverlayWindow::showAt(const Rect& screenRect) {
    const Rect native = m_toNative(screenRect);
    // Round the edges, not the size, so the preview covers exactly the pixels of the target.
    const double ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::lround(native.x / ratio));
    const int top = static_cast<int>(std::lround(native.y / ratio));
    const int right = static_cast<int>(std::lround(native.maxX() / ratio));
    const int bottom = static_cast<int>(std::lround(native.maxY() / ratio));
    setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
    show();
    // Shown once, it stays mapped between previews; the dragged window may have been raised
    // above it since.
    raise();
}

void OverlayWindow::close() {
    hide();
}

void OverlayWindow::setOutline(bool outline) {
    if (outline == m_outline)
        return;
    m_outline = outline;
    updateShape();
    update();
}

void OverlayWindow::updateShape() {
    if (!m_outline) {
        clearMask();
        return;
    }
    // Without a compositor an ARGB window is shown opaque, as a dark block hiding the screen:
    // shape the window to a frame so everything inside it stays visible.
    const QRect all = rect();
    QRegion ring(all);
    if (all.width() > 2 * kOutlineWidth && all.height() > 2 * kOutlineWidth)
        ring -= QRegion(all.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth));
    setMask(ring);
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateShape();
}

void OverlayWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QColor colour = fillColour();
    if (m_outline)
        colour.setAlphaF(1.f);
    painter.fillRect(rect(), colour);
}
