// OverlayWindow: an override-redirect window with an empty input shape, so the window manager
// neither manages, focuses nor lists it, and the pointer of the drag in progress passes through.
#include "ui/overlay/OverlayWindow.h"

#include "logic/ports/CompositorStatus.h"
#include "ui/overlay/LitZoneWindow.h"
#include "ui/overlay/ZonePainter.h"

#include <QBitmap>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

#include <algorithm>

#include <cmath>

QColor OverlayWindow::fillColour() {
    return ZonePainter::fillColour();
}

void OverlayWindow::preparePreviewWindow(QWidget& window) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.setFocusPolicy(Qt::NoFocus);
}

OverlayWindow::OverlayWindow(CompositorStatus& compositor, ToNativeGeometry toNative)
    : QWidget(nullptr, kWindowFlags)
    , m_compositor(compositor)
    , m_toNative(std::move(toNative)) {
    preparePreviewWindow(*this);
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
    m_litWindowZone.reset();
    for (const std::unique_ptr<LitZoneWindow>& window : m_litWindows)
        if (window)
            window->hide();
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
    const std::optional<std::size_t> litWindowZone = zoneForLitWindow(m_nextZones);
    if (sameZones) {
        // Only the lit set changed, as a drag goes from zone to zone: redraw those zones alone,
        // for the whole monitor's window is too large to send at every change. A zone a lit
        // window shows is drawn unlit here, under the window.
        QRegion changed;
        for (std::size_t i = 0; i < m_zones.size(); ++i) {
            const bool wasDrawnLit = m_zones[i].lit && m_litWindowZone != i;
            const bool drawnLit = m_nextZones[i].lit && litWindowZone != i;
            if (wasDrawnLit != drawnLit)
                changed += m_outline ? ring(m_zones[i].rect, kOutlineWidth) : m_zones[i].rect;
        }
        const QRegion hole = litWindowHole();
        std::swap(m_zones, m_nextZones);
        m_litWindowZone = litWindowZone;
        const QRegion uncovered = hole - litWindowHole();
        changed += uncovered - m_painted;
        // The shape does not depend on the light otherwise: reshaping a window this large at
        // every change would cost the X server more than the drawing.
        if (hole != litWindowHole())
            updateShape();
        if (!changed.isEmpty())
            update(changed);
        raise();
        return showLitWindow(m_litWindowZone);
    }
    std::swap(m_zones, m_nextZones);
    m_litWindowZone = litWindowZone;
    // A new drag over the same monitor shows the same numbers: their shapes are kept.
    const bool sameNumbers =
        std::equal(m_zones.begin(), m_zones.end(), m_numbersOf.begin(), m_numbersOf.end(),
                   [](const ShownZone& a, const ShownZone& b) {
                       return a.rect == b.rect && a.number == b.number;
                   });
    if (!sameNumbers) {
        m_numbersOf = m_zones;
        m_numberPaths.clear();
        m_numberImages.clear();
        m_numbers = QRegion();
        m_litWindows.clear();
        for (const ShownZone& zone : m_zones)
            m_numberPaths.push_back(ZonePainter::numberPath(zone));
    }
    setGeometry(bounds);
    updateShape();
    m_painted = QRegion();
    update();
    show();
    raise();
    showLitWindow(m_litWindowZone);
}

std::optional<std::size_t>
OverlayWindow::zoneForLitWindow(const std::vector<ShownZone>& zones) const {
    // Without a compositor the lit zone is only its edge, cheap to redraw. At a fractional
    // scale a zone's window could not start on the very device pixel its zone does.
    const qreal ratio = devicePixelRatioF();
    if (m_outline || ratio != std::floor(ratio))
        return std::nullopt;
    std::optional<std::size_t> lit;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (!zones[i].lit)
            continue;
        // Several lit zones (a span) are drawn here: their windows would overlap.
        if (lit)
            return std::nullopt;
        lit = i;
    }
    return lit;
}

void OverlayWindow::showLitWindow(std::optional<std::size_t> zone) {
    if (zone) {
        if (m_litWindows.size() != m_zones.size())
            m_litWindows.resize(m_zones.size());
        std::unique_ptr<LitZoneWindow>& window = m_litWindows[*zone];
        if (!window)
            window = std::make_unique<LitZoneWindow>(
                m_zones[*zone].rect,
                [this, index = *zone](QPainter& painter, const QRegion& region) {
                    paintPicture(painter, region, index);
                });
        window->showOver(geometry().topLeft());
    }
    // Parked after the new one is shown, so the light is never missing in between.
    for (std::size_t i = 0; i < m_litWindows.size(); ++i)
        if (m_litWindows[i] && zone != i)
            m_litWindows[i]->park();
}

QRegion OverlayWindow::litWindowHole() const {
    if (!m_litWindowZone || *m_litWindowZone >= m_zones.size())
        return {};
    return m_zones[*m_litWindowZone].rect;
}

void OverlayWindow::close() {
    hide();
    for (const std::unique_ptr<LitZoneWindow>& window : m_litWindows)
        if (window)
            window->hide();
}

void OverlayWindow::setOutline(bool outline) {
    if (outline == m_outline)
        return;
    m_outline = outline;
    // Without a compositor the lit zone is drawn here, as an edge.
    if (outline && m_litWindowZone) {
        m_litWindowZone.reset();
        for (const std::unique_ptr<LitZoneWindow>& window : m_litWindows)
            if (window)
                window->hide();
    }
    updateShape();
    m_painted = QRegion();
    update();
}

void OverlayWindow::updateShape() {
    if (!m_outline) {
        const QRegion hole = litWindowHole();
        if (hole.isEmpty())
            clearMask();
        else
            setMask(QRegion(rect()) - hole);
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
    m_painted = QRegion();
    updateShape();
}

void OverlayWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_painted = QRegion();
}

void OverlayWindow::paintEvent(QPaintEvent* event) {
    // Only a compositor's lit windows uncover this window's pixels; an outline's region is made
    // of the numbers' shapes, costly to add up.
    if (!m_outline)
        m_painted += event->region();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_zones.empty())
        return paintZones(painter, event->region());
    QColor colour = fillColour();
    if (m_outline)
        colour.setAlphaF(1.f);
    painter.fillRect(rect(), colour);
}

void OverlayWindow::paintZones(QPainter& painter, const QRegion& exposed) {
    // Without a compositor only the shape shows: nothing else is worth drawing.
    paintPicture(painter, m_outline ? exposed.intersected(mask()) : exposed, std::nullopt);
}

void OverlayWindow::ensureNumberImages() {
    const qreal ratio = devicePixelRatioF();
    if (m_numberImages.size() == m_numberPaths.size() && m_numberImagesRatio == ratio)
        return;
    m_numberImages.clear();
    for (const QPainterPath& path : m_numberPaths)
        m_numberImages.push_back(ZonePainter::numberImage(path, ratio));
    m_numberImagesRatio = ratio;
}

// The preview as the user sees it, within REGION: with LIT_ALONE, as that zone's window shows it
// (that zone lit, the others unlit); without, as this window shows it (the zone of a lit window
// unlit, beneath it).
void OverlayWindow::paintPicture(QPainter& painter, const QRegion& region,
                                 std::optional<std::size_t> litAlone) {
    if (m_zones.empty())
        return;
    ensureNumberImages();
    if (!litAlone && !m_litWindowZone)
        return ZonePainter::paint(painter, m_zones, m_numberImages, region, m_outline);
    std::vector<ShownZone> zones = m_zones;
    const std::size_t drawnUnlit = m_litWindowZone.value_or(zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i)
        zones[i].lit = litAlone ? i == *litAlone : zones[i].lit && i != drawnUnlit;
    ZonePainter::paint(painter, zones, m_numberImages, region, m_outline);
}

QRegion OverlayWindow::ring(const QRect& rect, int width) {
    QRegion region(rect);
    if (rect.width() > 2 * width && rect.height() > 2 * width)
        region -= QRegion(rect.adjusted(width, width, -width, -width));
    return region;
}

// Without a compositor the window is opaque wherever it is shaped: the zones' edges and their
// numbers only, so the desktop shows through everything else. The numbers' shapes stay while
// the drag goes from zone to zone; they are made once per set of zones.
QRegion OverlayWindow::zonesOutline() {
    if (m_numbers.isEmpty()) {
        for (const QPainterPath& path : m_numberPaths) {
            QPainterPathStroker stroker;
            stroker.setWidth(ZonePainter::rimWidth(path));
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
