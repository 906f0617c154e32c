// OverlayWindow: an override-redirect window with an empty input shape, so the window manager
// neither manages, focuses nor lists it, and the pointer of the drag in progress passes through.
#include "ui/overlay/OverlayWindow.h"

#include "logic/ports/CompositorStatus.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

#include <algorithm>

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

QRect OverlayWindow::nativeRect(const Rect& screenRect) const {
    const Rect native = m_toNative(screenRect);
    // Round the edges, not the size, so the preview covers exactly the pixels of the target.
    const double ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::lround(native.x / ratio));
    const int top = static_cast<int>(std::lround(native.y / ratio));
    const int right = static_cast<int>(std::lround(native.maxX() / ratio));
    const int bottom = static_cast<int>(std::lround(native.maxY() / ratio));
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void OverlayWindow::showAt(const Rect& screenRect) {
    const bool wasZones = !m_zones.empty();
    m_zones.clear();
    setGeometry(nativeRect(screenRect));
    if (wasZones) {
        updateShape();
        update();
    }
    show();
    // Shown once, it stays mapped between previews; the dragged window may have been raised
    // above it since.
    raise();
}

void OverlayWindow::showZones(const ZonePreview& preview) {
    if (preview.zones.empty())
        return showAt(preview.drop);
    QRect bounds;
    m_zones.clear();
    for (const ZonePreview::Zone& zone : preview.zones) {
        const QRect rect = nativeRect(zone.frame);
        bounds = bounds.united(rect);
        m_zones.push_back({rect, zone.number, zone.lit});
    }
    for (ShownZone& zone : m_zones)
        zone.rect.translate(-bounds.topLeft());
    setGeometry(bounds);
    updateShape();
    update();
    show();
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
    if (!m_zones.empty()) {
        setMask(zonesOutline());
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
    if (!m_zones.empty())
        return paintZones(painter);
    QColor colour = fillColour();
    if (m_outline)
        colour.setAlphaF(1.f);
    painter.fillRect(rect(), colour);
}

namespace {

// Unlit zones: a faint veil with a thin edge, so the desktop beneath stays readable.
QColor veilColour() {
    return QColor::fromRgbF(.5f, .55f, .62f, .14f);
}
QColor edgeColour() {
    return QColor::fromRgbF(.36f, .47f, .62f, 1.f);
}
constexpr int kEdgeWidth = 2;

} // namespace

QPainterPath OverlayWindow::numberPath(const ShownZone& zone) {
    QFont font;
    font.setBold(true);
    // Large enough to read across the room, never larger than the zone can hold.
    font.setPixelSize(std::clamp(std::min(zone.rect.width(), zone.rect.height()) / 4, 12, 160));
    QPainterPath path;
    path.addText(0, 0, font, QString::number(zone.number));
    const QRectF box = path.boundingRect();
    path.translate(QPointF(zone.rect.center()) + QPointF(.5, .5) - box.center());
    return path;
}

// White figures with a dark rim read on light and dark desktops alike.
void OverlayWindow::paintZones(QPainter& painter) {
    painter.fillRect(rect(), Qt::transparent);
    QColor lit = fillColour();
    QColor litEdge = fillColour();
    litEdge.setAlphaF(1.f);
    if (m_outline)
        lit.setAlphaF(1.f);
    for (const ShownZone& zone : m_zones) {
        if (!m_outline)
            painter.fillRect(zone.rect, zone.lit ? lit : veilColour());
        const int edge = zone.lit ? kOutlineWidth : kEdgeWidth;
        const QColor colour = zone.lit ? litEdge : edgeColour();
        const QRect r = zone.rect;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), edge), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - edge + 1, r.width(), edge), colour);
        painter.fillRect(QRect(r.left(), r.top(), edge, r.height()), colour);
        painter.fillRect(QRect(r.right() - edge + 1, r.top(), edge, r.height()), colour);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ShownZone& zone : m_zones) {
        const QPainterPath path = numberPath(zone);
        const qreal rim = std::max<qreal>(2, path.boundingRect().height() / 14);
        painter.strokePath(
            path, QPen(QColor(20, 24, 30, 220), rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, zone.lit ? QColor(255, 255, 255) : QColor(240, 244, 250));
    }
}

// Without a compositor the window is opaque wherever it is shaped: the zones' edges and their
// numbers only, so the desktop shows through everything else.
QRegion OverlayWindow::zonesOutline() const {
    QRegion region;
    for (const ShownZone& zone : m_zones) {
        const int edge = zone.lit ? kOutlineWidth : kEdgeWidth;
        QRegion ring(zone.rect);
        if (zone.rect.width() > 2 * edge && zone.rect.height() > 2 * edge)
            ring -= QRegion(zone.rect.adjusted(edge, edge, -edge, -edge));
        region += ring;
        // The number with its rim, to the pixel.
        const QPainterPath path = numberPath(zone);
        const qreal rim = std::max<qreal>(2, path.boundingRect().height() / 14);
        QPainterPathStroker stroker;
        stroker.setWidth(rim);
        const QPainterPath shape = stroker.createStroke(path).united(path);
        const QRect box = shape.boundingRect().toAlignedRect();
        if (box.isEmpty())
            continue;
        QBitmap bitmap(box.size());
        bitmap.clear();
        QPainter painter(&bitmap);
        painter.translate(-box.topLeft());
        painter.fillPath(shape, Qt::color1);
        painter.end();
        region += QRegion(bitmap).translated(box.topLeft());
    }
    return region;
}
