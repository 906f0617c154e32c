// MonitorArrangementView: the monitors drawn to scale where they stand, each with its layout's
// zones and its name. A click, or Enter or Space on the one the arrows reach, picks a monitor.
#pragma once

#include "logic/zones/PresentMonitor.h"
#include "logic/zones/ZoneLayout.h"

#include <QWidget>

#include <optional>
#include <vector>

class MonitorArrangementView : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        PresentMonitor monitor;
        QString name;
        ZoneLayout layout;
    };

    explicit MonitorArrangementView(QWidget* parent = nullptr);

    void setMonitors(std::vector<Shown> monitors, std::optional<std::size_t> selected);
    std::optional<std::size_t> selected() const { return m_selected; }
    // Where monitor `index` is drawn, in the view's coordinates (empty when there is none).
    QRect monitorRect(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void monitorClicked(std::size_t index);
    // The arrows moved the keyboard's monitor (not yet picked).
    void monitorFocused(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QRectF> drawnRects() const;

    std::vector<Shown> m_monitors;
    std::optional<std::size_t> m_selected;
};
