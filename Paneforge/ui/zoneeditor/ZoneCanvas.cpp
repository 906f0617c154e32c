// ZoneCanvas: the background is translucent where a compositor blends it; without one the X
// server shows the colour's premultiplied value, an opaque dimmed backdrop, which still reads.
#include "ui/zoneeditor/ZoneCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackdrop(20, 24, 32, 140);
const QColor kPanels(110, 110, 110, 200);
const QColor kZoneFill(133, 196, 255, 90);
const QColor kSelectedFill(255, 196, 90, 140);
const QColor kZoneEdge(235, 245, 255);
const QColor kSplitter(255, 255, 255);

int edge(double value) {
    return static_cast<int>(std::lround(value));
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

void ZoneCanvas::setZones(std::vector<Zone> zones, std::vector<Splitter> splitters) {
    m_zones = std::move(zones);
    m_splitters = std::move(splitters);
    if (m_selected && *m_selected >= m_zones.size())
        m_selected.reset();
    update();
}

void ZoneCanvas::setSelected(std::optional<std::size_t> index) {
    m_selected = index && *index < m_zones.size() ? index : std::nullopt;
    update();
}

QRect ZoneCanvas::visibleRect() const {
    const double w = width();
    const double h = height();
    const int x1 = edge(m_visibleArea.x * w);
    const int y1 = edge(m_visibleArea.y * h);
    return QRect(QPoint(x1, y1),
                 QPoint(edge(m_visibleArea.maxX() * w) - 1, edge(m_visibleArea.maxY() * h) - 1));
}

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
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), kPanels);
    painter.fillRect(visibleRect(), kBackdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);

    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        const QRect area = zoneRect(i);
        painter.fillRect(area, m_selected == i ? kSelectedFill : kZoneFill);
        painter.setPen(QPen(kZoneEdge, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(1, 1, -1, -1));

        // The number fills a good part of the zone so it reads from across the room.
        QFont font = painter.font();
        const int size = std::max(12, std::min(area.width(), area.height()) / 3);
        font.setPixelSize(size);
        font.setBold(true);
        QPainterPath number;
        const QString text = QString::number(m_zones[i].number);
        const QFontMetricsF metrics(font);
        const QRectF bounds = metrics.tightBoundingRect(text);
        number.addText(area.center().x() - bounds.center().x(),
                       area.center().y() - bounds.center().y(), font, text);
        painter.setPen(QPen(QColor(0, 0, 0, 200), std::max(2, size / 24)));
        painter.setBrush(Qt::white);
        painter.drawPath(number);
    }

    painter.setPen(QPen(kSplitter, 4));
    for (const Splitter& splitter : m_splitters) {
        const QRect from = toWidget({splitter.from.x, splitter.from.y, 0, 0});
        const QRect to = toWidget({splitter.to.x, splitter.to.y, 0, 0});
        painter.drawLine(from.topLeft(), to.topLeft());
    }
}

void ZoneCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // Zones may overlap on a canvas: the one drawn last is on top.
    for (std::size_t i = m_zones.size(); i-- > 0;) {
        if (zoneRect(i).contains(at)) {
            setSelected(i);
            emit zoneClicked(i);
            break;
        }
    }
    // The window sees the press too (it takes the keyboard back with it).
    event->ignore();
}
