// VerticalAlignTextFieldCell: the title rectangle is the contents box; the text's own height
// comes from the font metrics at that width.
#include "ui/windows/VerticalAlignTextFieldCell.h"

#include "logic/app/VerticalCentring.h"

#include <QPainter>
#include <QStyle>

VerticalAlignTextFieldCell::VerticalAlignTextFieldCell(QWidget* parent)
    : QLabel(parent) {}

VerticalAlignTextFieldCell::VerticalAlignTextFieldCell(const QString& text, QWidget* parent)
    : QLabel(text, parent) {}

int VerticalAlignTextFieldCell::textFlags() const {
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    return horizontal | Qt::AlignTop | (wordWrap() ? Qt::TextWordWrap : 0);
}

QRectF VerticalAlignTextFieldCell::textRect() const {
    const QRect title = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QRect needed = fontMetrics().boundingRect(title, textFlags(), text());
    const Rect centred = verticallyCentredRect(
        Rect{double(title.x()), double(title.y()), double(title.width()), double(title.height())},
        needed.height());
    return QRectF(centred.x, centred.y, centred.width, centred.height);
}

void VerticalAlignTextFieldCell::paintEvent(QPaintEvent* event) {
    if (textFormat() == Qt::RichText || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(textRect(), textFlags(), text());
}
