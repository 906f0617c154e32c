// QtAlerts: with more than one button none has the reject role, so the box cannot be dismissed
// without a choice (QMessageBox ignores Escape and close when it finds no escape button).
//
// The box is not modal: it waits in a loop of its own, and Paneforge's other windows take input
// meanwhile. A modal box held every one of them, so a zone editor opened while the first start's
// notice of taken shortcuts waited took neither a click nor a key, and covered the notice.
#include "ui/adapters/QtAlerts.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

std::optional<std::size_t> QtAlerts::runInformational(const std::string& message,
                                                      const std::vector<std::string>& buttons) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Paneforge"));
    // A version text comes from the network: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    std::vector<QAbstractButton*> added;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QPushButton* button =
            box.addButton(QString::fromStdString(buttons[i]),
                          i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        added.push_back(button);
    }
    if (!added.empty())
        box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    if (added.size() == 1)
        box.setEscapeButton(added.front());
    // Paneforge has no window of its own in front; the alert must not hide behind others.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::NonModal);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    box.show();
    answered.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (added[i] == clicked)
            return i;
    }
    return std::nullopt;
}
