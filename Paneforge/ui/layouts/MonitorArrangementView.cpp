// MonitorArrangementView: screen space has y up; the drawing turns it over so the monitor that
// is higher on the desk is higher on the screen.
#include "ui/layouts/MonitorArrangementView.h"

#include "ui/layouts/ZoneDrawing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {
// Painting, clicks and monitorRect all take their rectangles from drawnRects, so what is seen and
// what is hit agree. This margin stays free on each side of the view before the scale is worked
// out.
constexpr double kArrangementMargin = 12;
constexpr double kMonitorGap = 4;
} // namespace

MonitorArrangementView::MonitorArrangementView(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("monitorArrangement"));
}

void MonitorArrangementView::setMonitors(std::vector<Shown> monitors,
                                         std::optional<std::size_t> selected) {
    m_monitors = std::move(monitors);
    // Checked against the new list, already moved in: an index past its end becomes no selection.
    // No signal is sent for a selection set here.
    m_selected = selected && *selected < m_monitors.size() ? selected : std::nullopt;
    update();
}

QSize MonitorArrangementView::sizeHint() const {
    return {560, 220};
}

QSize MonitorArrangementView::minimumSizeHint() const {
    return {240, 120};
}

// Finds the box around all monitor frames, fits it into the view with one scale for both axes and
// centres it. At 560 by 220, two 1920 by 1080 monitors side by side span 3840, so the scale is 536
// / 3840, about 0.14, and the second is drawn from x 282, 264 wide.
std::vector<QRectF> MonitorArrangementView::drawnRects() const {
    std::vector<QRectF> rects;
    if (m_monitors.empty())
        return rects;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    // lowest() and not min(), which for a double is the smallest positive value and would be wrong
    // for frames at negative coordinates.
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const Shown& shown : m_monitors) {
        const Rect& frame = shown.monitor.frame;
        minX = std::min(minX, frame.x);
        minY = std::min(minY, frame.y);
        maxX = std::max(maxX, frame.maxX());
        maxY = std::max(maxY, frame.maxY());
    }
    // At least 1, so that frames without extent cannot cause a division by zero.
    const double spanX = std::max(1.0, maxX - minX), spanY = std::max(1.0, maxY - minY);
    const double scale = std::min((width() - 2 * kArrangementMargin) / spanX,
                                  (height() - 2 * kArrangementMargin) / spanY);
    const double offsetX = (width() - spanX * scale) / 2;
    const double offsetY = (height() - spanY * scale) / 2;
    for (const Shown& shown : m_monitors) {
        const Rect& frame = shown.monitor.frame;
        // Measuring down from maxY turns y over: the topmost frame gets 0. Half the gap comes off
        // each side, so monitors that touch are drawn 4 apart.
        rects.emplace_back(
            QRectF(offsetX + (frame.x - minX) * scale, offsetY + (maxY - frame.maxY()) * scale,
                   frame.width * scale, frame.height * scale)
                .adjusted(kMonitorGap / 2, kMonitorGap / 2, -kMonitorGap / 2, -kMonitorGap / 2));
    }
    return rects;
}

QRect MonitorArrangementView::monitorRect(std::size_t index) const {
    const std::vector<QRectF> rects = drawnRects();
    return index < rects.size() ? rects[index].toRect() : QRect();
}

void MonitorArrangementView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::vector<QRectF> rects = drawnRects();
    const QPalette colours = palette();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool selected = m_selected == i;
        painter.setPen(
            QPen(selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid),
                 selected ? 3 : 1));
        painter.setBrush(colours.color(QPalette::Base));
        painter.drawRect(rects[i]);
        const QRectF nameArea = rects[i].adjusted(4, 2, -4, 0);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // Starts below the name's line, so the zones and the name don't overlap.
        const QRectF zones = rects[i].adjusted(6, metrics.height() + 4, -6, -6);
        ZoneDrawing::paint(painter, zones, m_monitors[i].layout,
                           colours.color(QPalette::Highlight));
        painter.setPen(colours.color(QPalette::Text));
        painter.setFont(font);
        painter.drawText(nameArea, Qt::AlignTop | Qt::AlignHCenter,
                         metrics.elidedText(m_monitors[i].name, Qt::ElideRight,
                                            static_cast<int>(nameArea.width())));
    }
    // Drawn after the loop so no monitor's fill covers it, and without a brush, since the one left
    // from the loop would paint over the selected monitor.
    if (hasFocus() && m_selected && *m_selected < rects.size()) {
        painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rects[*m_selected].adjusted(-3, -3, 3, 3));
    }
}

// The first rectangle under the pointer wins. m_selected is set before the signal, so a slot
// calling selected() sees the new choice; a press in a gap or margin goes to the base class.
void MonitorArrangementView::mousePressEvent(QMouseEvent* event) {
    const std::vector<QRectF> rects = drawnRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position())) {
            m_selected = i;
            update();
            emit monitorClicked(i);
            return;
        }
    QWidget::mousePressEvent(event);
}

void MonitorArrangementView::keyPressEvent(QKeyEvent* event) {
    // With no monitors the steps below would divide by zero or wrap below zero, so the key is
    // passed on.
    if (m_monitors.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t current = m_selected.value_or(0);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Steps follow the list's order, not the places on the desk, and wrap: of three monitors,
        // Left from 0 gives 2 and Right from 2 gives 0.
        m_selected = current == 0 ? m_monitors.size() - 1 : current - 1;
        update();
        emit monitorFocused(*m_selected);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_selected = (current + 1) % m_monitors.size();
        update();
        emit monitorFocused(*m_selected);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing selected yet, this picks the first monitor.
        m_selected = current;
        update();
        emit monitorClicked(current);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
