// OverlayWindow: an override-redirect window with an empty input shape, so the window manager
// neither manages, focuses nor lists it, and the pointer of the drag in progress passes through.
#include "ui/overlay/OverlayWindow.h"

#include "logic/ports/CompositorStatus.h"

#include <QBitmap>
#include <QPaintEvent>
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
    m_nextZones.clear();
    for (const ZonePreview::Zone& zone : preview.zones) {
        const QRect rect = nativeRect(zone.frame);
        bounds = bounds.united(rect);
        m_nextZones.push_back({rect, zone.number, zone.lit});
    }
    for (ShownZone& zone : m_nextZones)
        zone.rect.translate(-bounds.topLeft());
    const bool sameZones = isVisible() && geometry() == bounds &&
                           m_nextZones.size() == m_zones.size() &&
                           std::equal(m_zones.begin(), m_zones.end(), m_nextZones.begin(),
                                      [](const ShownZone& a, const ShownZone& b) {
                                          return a.rect == b.rect && a.number == b.number;
                                      });
    if (sameZones) {
        // Only the lit set changed, as a drag goes from zone to zone: redraw those zones alone,
        // for the whole monitor's window is too large to send at every change.
        QRegion changed;
        for (std::size_t i = 0; i < m_zones.size(); ++i)
            if (m_zones[i].lit != m_nextZones[i].lit)
                changed += m_outline ? ring(m_zones[i].rect, kOutlineWidth) : m_zones[i].rect;
        std::swap(m_zones, m_nextZones);
        // The shape does not depend on the light: reshaping a window this large at every
        // change would cost the X server more than the drawing.
        if (!changed.isEmpty())
            update(changed);
        return raise();
    }
    std::swap(m_zones, m_nextZones);
    // A new drag over the same monitor shows the same numbers: their shapes are kept.
    const bool sameNumbers =
        std::equal(m_zones.begin(), m_zones.end(), m_numbersOf.begin(), m_numbersOf.end(),
                   [](const ShownZone& a, const ShownZone& b) {
                       return a.rect == b.rect && a.number == b.number;
                   });
    if (!sameNumbers) {
        m_numbersOf = m_zones;
        m_numberPaths.clear();
        m_numbers = QRegion();
        for (const ShownZone& zone : m_zones)
            m_numberPaths.push_back(numberPath(zone));
    }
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

void OverlayWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_zones.empty())
        return paintZones(painter, event->region());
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
constexpr int kEdgeWidth = 2;

void fillRing(QPainter& painter, const QRect& r, int width, const QColor& colour) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
}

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

qreal OverlayWindow::rimWidth(const QPainterPath& number) {
    return std::max<qreal>(2, number.boundingRect().height() / 14);
}

QRegion OverlayWindow::ring(const QRect& rect, int width) {
    QRegion region(rect);
    if (rect.width() > 2 * width && rect.height() > 2 * width)
        region -= QRegion(rect.adjusted(width, width, -width, -width));
    return region;
}

// White figures with a dark rim read on light and dark desktops alike.
void OverlayWindow::paintZones(QPainter& painter, const QRegion& exposed) {
    // Without a compositor only the shape shows: nothing else is worth drawing.
    const QRegion dirty = m_outline ? exposed.intersected(mask()) : exposed;
    painter.setClipRegion(dirty);
    painter.fillRect(rect(), Qt::transparent);
    QColor lit = fillColour();
    QColor litEdge = fillColour();
    litEdge.setAlphaF(1.f);
    if (m_outline)
        lit.setAlphaF(1.f);
    for (const ShownZone& zone : m_zones) {
        if (!dirty.intersects(zone.rect))
            continue;
        if (!m_outline)
            painter.fillRect(zone.rect, zone.lit ? lit : veilColour());
        if (zone.lit) {
            fillRing(painter, zone.rect, kOutlineWidth, litEdge);
        } else if (m_outline) {
            // As wide as a lit edge, so the window's shape stays as the light moves; a muted
            // band between dark lines.
            fillRing(painter, zone.rect, kOutlineWidth, QColor(20, 24, 30));
            fillRing(painter, zone.rect.adjusted(1, 1, -1, -1), kOutlineWidth - 2,
                     QColor(150, 162, 180));
        } else {
            // Dark outside, light inside: the edge shows on any desktop.
            fillRing(painter, zone.rect, kEdgeWidth, QColor(20, 24, 30));
            fillRing(painter, zone.rect.adjusted(1, 1, -1, -1), kEdgeWidth - 1,
                     QColor(240, 244, 250));
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath& path : m_numberPaths) {
        if (!dirty.intersects(path.boundingRect().toAlignedRect()))
            continue;
        painter.strokePath(path, QPen(QColor(20, 24, 30, 220), rimWidth(path), Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, QColor(255, 255, 255));
    }
}

// Without a compositor the window is opaque wherever it is shaped: the zones' edges and their
// numbers only, so the desktop shows through everything else. The numbers' shapes stay while
// the drag goes from zone to zone; they are made once per set of zones.
QRegion OverlayWindow::zonesOutline() {
    if (m_numbers.isEmpty()) {
        for (const QPainterPath& path : m_numberPaths) {
            QPainterPathStroker stroker;
            stroker.setWidth(rimWidth(path));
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
            m_numbers += QRegion(bitmap).translated(box.topLeft());
        }
    }
    QRegion region = m_numbers;
    for (const ShownZone& zone : m_zones)
        region += ring(zone.rect, kOutlineWidth);
    return region;
}
