// ZoneMeasuresPanel: the selected zone's position and size, in percent of the visible frame and
// in the monitor's own (physical) pixels.
#pragma once

#include "logic/placement/Rect.h"

#include <QWidget>

#include <optional>

class Localizer;
class QLabel;

class ZoneMeasuresPanel : public QWidget {
    Q_OBJECT
public:
    ZoneMeasuresPanel(const Localizer& localizer, QWidget* parent = nullptr);

    // frameInPixels: the visible frame's size in physical pixels.
    void show(std::optional<int> number, const Rect& fraction, Point frameInPixels);

private:
    const Localizer& m_localizer;
    QLabel* m_title = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_pixels = nullptr;
};
