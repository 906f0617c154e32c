// ZoneCanvas: the background is translucent where a compositor blends it; without one the X
// server shows the colour's premultiplied value, an opaque dimmed backdrop, which still reads.
#include "ui/zoneeditor/ZoneCanvas.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The fourth number is the opacity. The backdrop and panel colours replace what is under them,
// while the zone fills are blended over the backdrop; paintEvent switches modes between the two.
const QColor kBackdrop(20, 24, 32, 140);
const QColor kPanels(110, 110, 110, 200);
const QColor kZoneFill(133, 196, 255, 90);
const QColor kSelectedFill(255, 196, 90, 140);
const QColor kZoneEdge(235, 245, 255);
const QColor kSplitter(255, 255, 255);
const QColor kFocus(255, 140, 0);

// Edges are rounded, not widths. Two zones that share a fraction get the same pixel for it, so
// rounding leaves no gap or overlap between them.
int edge(double value) {
    return static_cast<int>(std::lround(value));
}

// The number fills a good part of the zone so it reads from across the room.
int numberPixelSize(const QRect& area) {
    // A third of the shorter side, but at least 12 pixels: a 300 by 90 zone gives 30, and a 30 by
    // 30 zone would give 10 and so gets 12.
    return std::max(12, std::min(area.width(), area.height()) / 3);
}

} // namespace

ZoneCanvas::ZoneCanvas(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zoneCanvas"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZoneCanvas::setVisibleArea(const Rect& fractionOfMonitor) {
    m_visibleArea = fractionOfMonitor;
    update();
}

// Replaces the whole drawing. Selection and focus are kept by index and dropped only where the
// index no longer exists, so after a reordering they point at whatever zone now has that index.
// The accessible children are then matched to the new list, one per zone.
void ZoneCanvas::setZones(std::vector<Zone> zones, std::vector<Splitter> splitters) {
    m_zones = std::move(zones);
    m_splitters = std::move(splitters);
    std::erase_if(m_selection, [&](std::size_t index) { return index >= m_zones.size(); });
    if (m_focusedZone && *m_focusedZone >= m_zones.size())
        m_focusedZone.reset();
    if (m_focusedSplitter && *m_focusedSplitter >= m_splitters.size())
        m_focusedSplitter.reset();
    while (m_accessibleZones.size() < m_zones.size()) {
        auto* item = new QWidget(this);
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        item->setFocusPolicy(Qt::NoFocus);
        // A child added to a parent that is already visible stays hidden until it is shown.
        item->show();
        m_accessibleZones.push_back(item);
    }
    while (m_accessibleZones.size() > m_zones.size()) {
        // Deleting a child widget also takes it off its parent's list, so the canvas will not
        // delete it a second time.
        delete m_accessibleZones.back();
        m_accessibleZones.pop_back();
    }
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        m_accessibleZones[i]->setObjectName(QStringLiteral("zone%1").arg(m_zones[i].number));
        m_accessibleZones[i]->setAccessibleName(m_zones[i].accessibleName);
    }
    placeAccessibleZones();
    update();
}

void ZoneCanvas::setSelected(std::optional<std::size_t> index) {
    setSelection(index ? std::vector<std::size_t>{*index} : std::vector<std::size_t>{});
}

// Indices past the end are dropped and the order of the rest is kept, so the first one left
// becomes selected(). With two zones, {5, 1} becomes {1}.
void ZoneCanvas::setSelection(std::vector<std::size_t> indices) {
    std::erase_if(indices, [&](std::size_t index) { return index >= m_zones.size(); });
    m_selection = std::move(indices);
    update();
}

std::optional<std::size_t> ZoneCanvas::selected() const {
    if (m_selection.empty())
        return std::nullopt;
    return m_selection.front();
}

void ZoneCanvas::setFocusOutline(std::optional<std::size_t> zone,
                                 std::optional<std::size_t> splitter) {
    // Compared before the new value is stored, so that setting the same focus again, as a repaint
    // of the outline may do, is not announced twice.
    const bool zoneChanged = zone != m_focusedZone;
    m_focusedZone = zone && *zone < m_zones.size() ? zone : std::nullopt;
    m_focusedSplitter = splitter && *splitter < m_splitters.size() ? splitter : std::nullopt;
    // A screen reader follows the focus to the zone the keys now act on.
    if (zoneChanged && m_focusedZone && QAccessible::isActive()) {
        // The index is valid here: it was checked against the zones, and setZones keeps one
        // accessible child for each zone.
        QAccessibleEvent event(m_accessibleZones[*m_focusedZone], QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

QWidget* ZoneCanvas::accessibleZone(std::size_t index) const {
    return index < m_accessibleZones.size() ? m_accessibleZones[index] : nullptr;
}

void ZoneCanvas::placeAccessibleZones() {
    for (std::size_t i = 0; i < m_accessibleZones.size(); ++i)
        m_accessibleZones[i]->setGeometry(zoneRect(i));
}

void ZoneCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Zone rectangles in pixels depend on the widget's size, so the children have to be moved with
    // it.
    placeAccessibleZones();
}

// Undoes toWidgetPoint. In a widget 1000 wide with a visible area from 0.1 and 0.8 wide, x = 500
// gives (500 - 100) / 800 = 0.5. The result is not clamped: a point over a panel gives a value
// below 0 or above 1. An area without size gives a default Point instead of a division by zero.
Point ZoneCanvas::toFraction(QPointF widgetPoint) const {
    const double w = m_visibleArea.width * width();
    const double h = m_visibleArea.height * height();
    if (w <= 0 || h <= 0)
        return {};
    return {(widgetPoint.x() - m_visibleArea.x * width()) / w,
            (widgetPoint.y() - m_visibleArea.y * height()) / h};
}

QPointF ZoneCanvas::toWidgetPoint(Point fraction) const {
    return {(m_visibleArea.x + fraction.x * m_visibleArea.width) * width(),
            (m_visibleArea.y + fraction.y * m_visibleArea.height) * height()};
}

// Measures the number with the same size, weight and centre as paintEvent, then adds 8 pixels on
// each side to make it easier to hit. Change the font in both places, or the area that can be
// dragged will drift from the number drawn.
QRectF ZoneCanvas::numberRect(std::size_t index) const {
    if (index >= m_zones.size())
        return {};
    const QRect area = zoneRect(index);
    QFont font = this->font();
    font.setPixelSize(numberPixelSize(area));
    font.setBold(true);
    QRectF bounds = QFontMetricsF(font).tightBoundingRect(QString::number(m_zones[index].number));
    bounds.moveCenter(area.center());
    return bounds.adjusted(-8, -8, 8, 8);
}

QRect ZoneCanvas::visibleRect() const {
    const double w = width();
    const double h = height();
    const int x1 = edge(m_visibleArea.x * w);
    const int y1 = edge(m_visibleArea.y * h);
    return QRect(QPoint(x1, y1),
                 QPoint(edge(m_visibleArea.maxX() * w) - 1, edge(m_visibleArea.maxY() * h) - 1));
}

// Places a rectangle given in fractions of the visible frame. QRect's second corner is the last
// pixel inside, hence the - 1: with edges at 0 and 500 the rectangle covers pixels 0 to 499, and a
// neighbour starting at 500 touches it.
QRect ZoneCanvas::toWidget(const Rect& fraction) const {
    const double left = m_visibleArea.x * width();
    const double top = m_visibleArea.y * height();
    const double w = m_visibleArea.width * width();
    const double h = m_visibleArea.height * height();
    const int x1 = edge(left + fraction.x * w);
    const int y1 = edge(top + fraction.y * h);
    const int x2 = edge(left + fraction.maxX() * w);
    const int y2 = edge(top + fraction.maxY() * h);
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

QRect ZoneCanvas::zoneRect(std::size_t index) const {
    return index < m_zones.size() ? toWidget(m_zones[index].fraction) : QRect();
}

void ZoneCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the colour with its opacity instead of blending it. The visible area thus
    // gets exactly the backdrop colour, not a mix with the panel grey filled in just before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), kPanels);
    painter.fillRect(visibleRect(), kBackdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);

    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        const QRect area = zoneRect(i);
        const bool selected =
            std::find(m_selection.begin(), m_selection.end(), i) != m_selection.end();
        painter.fillRect(area, selected ? kSelectedFill : kZoneFill);
        painter.setPen(QPen(kZoneEdge, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 pixels wide and centred on its line, so moving the line in by 1 keeps the
        // border inside its own zone.
        painter.drawRect(area.adjusted(1, 1, -1, -1));

        QFont font = painter.font();
        const int size = numberPixelSize(area);
        font.setPixelSize(size);
        font.setBold(true);
        QPainterPath number;
        const QString text = QString::number(m_zones[i].number);
        const QFontMetricsF metrics(font);
        const QRectF bounds = metrics.tightBoundingRect(text);
        // addText places the start of the baseline, and the tight bounds are relative to that
        // point. Subtracting their centre puts the middle of the visible digits on the middle of
        // the zone. As a path, the number can have a dark outline and a white fill in one call.
        number.addText(area.center().x() - bounds.center().x(),
                       area.center().y() - bounds.center().y(), font, text);
        painter.setPen(QPen(QColor(0, 0, 0, 200), std::max(2, size / 24)));
        painter.setBrush(Qt::white);
        painter.drawPath(number);
    }

    for (std::size_t i = 0; i < m_splitters.size(); ++i) {
        const Splitter& splitter = m_splitters[i];
        // Only the top-left corner counts. A rectangle without size comes out empty, but its
        // corner is still the rounded position of the point, so splitters line up with the zone
        // edges.
        const QRect from = toWidget({splitter.from.x, splitter.from.y, 0, 0});
        const QRect to = toWidget({splitter.to.x, splitter.to.y, 0, 0});
        // An empty optional equals no index, so without a focused splitter they are all drawn
        // plain.
        painter.setPen(
            QPen(m_focusedSplitter == i ? kFocus : kSplitter, m_focusedSplitter == i ? 8 : 4));
        painter.drawLine(from.topLeft(), to.topLeft());
    }

    // Drawn last, to lie above fills and splitters. Moved in by 4 with a pen reaching 3 to each
    // side, it stays inside the zone.
    if (m_focusedZone) {
        painter.setPen(QPen(kFocus, 6, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(zoneRect(*m_focusedZone).adjusted(4, 4, -4, -4));
    }
}

void ZoneCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        emit pointerPressed(toFraction(event->position()), event->modifiers());
    }
    // Accepted, so the moves and the release come here too.
    event->accept();
}

void ZoneCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Both tests are needed: the drag must have begun with a press here, and the left button must
    // still be down.
    if (m_pressed && (event->buttons() & Qt::LeftButton))
        emit pointerMoved(toFraction(event->position()), event->modifiers());
}

void ZoneCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before the signal, so a slot that looks back at the canvas finds the drag over. Qt
    // sends the release here even from outside the widget, so the point may lie outside 0 to 1.
    m_pressed = false;
    emit pointerReleased(toFraction(event->position()), event->modifiers());
}
