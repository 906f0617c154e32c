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

    const std::vector<Zone>& zones() const { return m_zones; }
    std::optional<std::size_t> selected() const { return m_selected; }
    // Where a zone is drawn, in the widget's own pixels (edges rounded, so neighbours touch).
    QRect zoneRect(std::size_t index) const;
    QRect visibleRect() const;

signals:
    void zoneClicked(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect toWidget(const Rect& fraction) const;

    Rect m_visibleArea{0, 0, 1, 1};
    std::vector<Zone> m_zones;
    std::vector<Splitter> m_splitters;
    std::optional<std::size_t> m_selected;
};
