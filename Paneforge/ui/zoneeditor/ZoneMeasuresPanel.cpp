// ZoneMeasuresPanel: see the header.
#include "ui/zoneeditor/ZoneMeasuresPanel.h"

#include "logic/app/Localizer.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString measureText(const Localizer& localizer, const char* key) {
    return QString::fromStdString(localizer.text(key));
}

QString percent(double fraction) {
    return QString::number(fraction * 100, 'f', 1);
}

QString pixels(double fraction, double size) {
    return QString::number(std::lround(fraction * size));
}

} // namespace

ZoneMeasuresPanel::ZoneMeasuresPanel(const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , m_localizer(localizer) {
    setObjectName(QStringLiteral("zoneMeasures"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_percent = new QLabel(this);
    m_pixels = new QLabel(this);
    m_title->setObjectName(QStringLiteral("measuresTitle"));
    m_percent->setObjectName(QStringLiteral("measuresPercent"));
    m_pixels->setObjectName(QStringLiteral("measuresPixels"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    column->addWidget(m_percent);
    column->addWidget(m_pixels);
    show(std::nullopt, {}, {});
}

void ZoneMeasuresPanel::show(std::optional<int> number, const Rect& fraction, Point frameInPixels) {
    if (!number) {
        m_title->setText(measureText(m_localizer, "ZoneEditor.NoSelection"));
        m_percent->clear();
        m_pixels->clear();
        return;
    }
    m_title->setText(measureText(m_localizer, "ZoneEditor.ZoneTitle").arg(*number));
    m_percent->setText(measureText(m_localizer, "ZoneEditor.Percent")
                           .arg(percent(fraction.x), percent(fraction.y), percent(fraction.width),
                                percent(fraction.height)));
    m_pixels->setText(measureText(m_localizer, "ZoneEditor.Pixels")
                          .arg(pixels(fraction.x, frameInPixels.x),
                               pixels(fraction.y, frameInPixels.y),
                               pixels(fraction.width, frameInPixels.x),
                               pixels(fraction.height, frameInPixels.y)));
}
