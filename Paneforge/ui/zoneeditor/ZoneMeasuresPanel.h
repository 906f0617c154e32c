// ZoneMeasuresPanel: the selected zone's position and size, in percent of the visible frame and
// in the monitor's own (physical) pixels; the percentages can be typed in.
#pragma once

#include "logic/placement/Rect.h"

#include <QWidget>

#include <array>
#include <optional>

class Localizer;
class QDoubleSpinBox;
class QLabel;

class ZoneMeasuresPanel : public QWidget {
    Q_OBJECT
public:
    ZoneMeasuresPanel(const Localizer& localizer, QWidget* parent = nullptr);

    // percent: in percent of the visible frame; pixels: in the monitor's physical pixels.
    void show(std::optional<int> number, const Rect& percent, const Rect& pixels);

signals:
    // A value typed into the panel: the whole rectangle, in percent.
    void areaEdited(Rect percent);

private:
    void edited();

    const Localizer& m_localizer;
    QLabel* m_title = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_pixels = nullptr;
    // Left, top, width, height.
    std::array<QDoubleSpinBox*, 4> m_fields{};
};
