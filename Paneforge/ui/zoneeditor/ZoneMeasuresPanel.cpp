// ZoneMeasuresPanel: see the header. A field sends its value when editing ends (Enter or leaving
// it), so typing "35" does not first set 3 %.
#include "ui/zoneeditor/ZoneMeasuresPanel.h"

#include "logic/app/Localizer.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shows one zone's rectangle as text and in four percent fields, and reports what the user enters
// there. The constructor builds the fields from a table; show() brings values in, and edited()
// sends all four back out through areaEdited. The order left, top, width, height is shared by the
// table, m_fields, the values in show() and the Rect built in edited(), so a change to one must be
// made in all.
QString measureText(const Localizer& localizer, const char* key) {
    return QString::fromStdString(localizer.text(key));
}

QString percent(double value) {
    return QString::number(value, 'f', 1);
}

// Halves round away from zero: 639.5 becomes "640".
QString pixels(double value) {
    return QString::number(std::lround(value));
}

struct Field {
    const char* objectName;
    const char* nameKey;
};
constexpr std::array<Field, 4> kFields = {{
    {"zoneLeft", "ZoneEditor.Left"},
    {"zoneTop", "ZoneEditor.Top"},
    {"zoneWidth", "ZoneEditor.Width"},
    {"zoneHeight", "ZoneEditor.Height"},
}};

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
    auto* fields = new QHBoxLayout;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        auto* field = new QDoubleSpinBox(this);
        field->setObjectName(QString::fromLatin1(kFields[i].objectName));
        const QString name = measureText(localizer, kFields[i].nameKey);
        field->setPrefix(name + QLatin1Char(' '));
        field->setAccessibleName(name);
        field->setSuffix(QStringLiteral(" %"));
        field->setDecimals(1);
        field->setRange(0, 100);
        field->setKeyboardTracking(false);
        // Tab stays with the zones and splitters; a click or the pointer reaches the fields.
        field->setFocusPolicy(Qt::ClickFocus);
        // editingFinished also comes when a field loses focus unchanged, so areaEdited may carry
        // the rectangle already shown.
        connect(field, &QDoubleSpinBox::editingFinished, this, [this] { edited(); });
        fields->addWidget(field);
        m_fields[i] = field;
    }
    column->addLayout(fields);
    // The panel starts without a zone: empty labels and disabled fields until a call brings a
    // number.
    show(std::nullopt, {}, {});
}

// Without a number it returns before the values are set, so the disabled fields keep their last
// figures.
void ZoneMeasuresPanel::show(std::optional<int> number, const Rect& inPercent,
                             const Rect& inPixels) {
    for (QDoubleSpinBox* field : m_fields)
        field->setEnabled(number.has_value());
    if (!number) {
        m_title->setText(measureText(m_localizer, "ZoneEditor.NoSelection"));
        m_percent->clear();
        m_pixels->clear();
        return;
    }
    m_title->setText(measureText(m_localizer, "ZoneEditor.ZoneTitle").arg(*number));
    // The four-argument arg() fills the markers by their numbers in one pass, so a translation may
    // put them in another order.
    m_percent->setText(measureText(m_localizer, "ZoneEditor.Percent")
                           .arg(percent(inPercent.x), percent(inPercent.y),
                                percent(inPercent.width), percent(inPercent.height)));
    m_pixels->setText(measureText(m_localizer, "ZoneEditor.Pixels")
                          .arg(pixels(inPixels.x), pixels(inPixels.y), pixels(inPixels.width),
                               pixels(inPixels.height)));
    const std::array<double, 4> values{inPercent.x, inPercent.y, inPercent.width, inPercent.height};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // A refresh must not replace what the user is still typing in this field.
        if (m_fields[i]->hasFocus())
            continue;
        // setValue() emits valueChanged; blocked, a refresh cannot pass for an edit.
        const QSignalBlocker quiet(m_fields[i]);
        // The field rounds to its one decimal and keeps within 0 to 100, so 33.333 is held as
        // 33.3.
        m_fields[i]->setValue(values[i]);
    }
}

void ZoneMeasuresPanel::edited() {
    const Rect typed{m_fields[0]->value(), m_fields[1]->value(), m_fields[2]->value(),
                     m_fields[3]->value()};
    emit areaEdited(typed);
}
