// VerticalAlignTextFieldCell: a text field whose text sits vertically centred in its box by the
// rule of verticallyCentredRect, for labels beside taller controls. Read-only text only.
#pragma once

#include <QLabel>

class VerticalAlignTextFieldCell : public QLabel {
    Q_OBJECT
public:
    explicit VerticalAlignTextFieldCell(QWidget* parent = nullptr);
    explicit VerticalAlignTextFieldCell(const QString& text, QWidget* parent = nullptr);

    // Where the text is drawn, in widget coordinates.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;
};
