// ZoneCanvas: draws a layout's zones over the monitor it is for, from a list of rectangles in
// fractions of the visible frame; it knows nothing of how the layout is stored or edited.
#pragma once

#include "logic/placement/Rect.h"

#include <QWidget>

#include <optional>
#include <vector>

class ZoneCanvas : public QWidget {
    Q_OBJECT
public:
    struct Zone {
        // Fractions of the visible frame, origin top-left, y down.
        Rect fraction;
        int number = 0;
        // What a screen reader says for it.
        QString accessibleName;
    };
    // A grid line between zones, in fractions of the visible frame.
    struct Splitter {
        Point from;
        Point to;
    };

    explicit ZoneCanvas(QWidget* parent = nullptr);

    // The visible frame within the widget, in fractions of the whole monitor: what lies outside
    // it (panels, docks) is drawn greyed and holds no zone.
    void setVisibleArea(const Rect& fractionOfMonitor);
    void setZones(std::vector<Zone> zones, std::vector<Splitter> splitters);
    void setSelected(std::optional<std::size_t> index);
    // Several zones picked for a merge; the first is selected().
    void setSelection(std::vector<std::size_t> indices);
    // The keyboard's focus, outlined: a zone or a splitter (by index), or neither.
    void setFocusOutline(std::optional<std::size_t> zone, std::optional<std::size_t> splitter);

    const std::vector<Zone>& zones() const { return m_zones; }
    std::optional<std::size_t> selected() const;
    const std::vector<std::size_t>& selection() const { return m_selection; }
    // Where a zone is drawn, in the widget's own pixels (edges rounded, so neighbours touch).
    QRect zoneRect(std::size_t index) const;
    QRect visibleRect() const;
    // Where the zone's number is drawn: pressing there drags the number.
    QRectF numberRect(std::size_t index) const;
    // A widget point in fractions of the visible frame.
    Point toFraction(QPointF widgetPoint) const;
    QPointF toWidgetPoint(Point fraction) const;
    // One child per zone, covering it, named for screen readers (they see the canvas's
    // children through Qt's accessibility of widgets); the pointer goes through them.
    QWidget* accessibleZone(std::size_t index) const;

signals:
    // The left button pressed, moved while held, and released, in fractions of the visible
    // frame, with the keyboard's modifiers at that moment.
    void pointerPressed(Point at, Qt::KeyboardModifiers modifiers);
    void pointerMoved(Point at, Qt::KeyboardModifiers modifiers);
    void pointerReleased(Point at, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect toWidget(const Rect& fraction) const;
    void placeAccessibleZones();

    Rect m_visibleArea{0, 0, 1, 1};
    std::vector<Zone> m_zones;
    std::vector<Splitter> m_splitters;
    std::vector<std::size_t> m_selection;
    std::optional<std::size_t> m_focusedZone;
    std::optional<std::size_t> m_focusedSplitter;
    std::vector<QWidget*> m_accessibleZones;
    bool m_pressed = false;
};
