// AboutViewController: the about pane: name, version and the note on window control. No controls.
#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

namespace Ui {
class AboutViewController;
}
class Localizer;

class AboutViewController : public QWidget {
    Q_OBJECT
public:
    explicit AboutViewController(const Localizer& localizer, QWidget* parent = nullptr);
    ~AboutViewController() override;

    void viewDidLoad();

    QLabel* nameLabel() const;
    QLabel* versionLabel() const;
    QLabel* privacyLabel() const;
    QLabel* copyrightLabel() const;
    QLabel* accessibilityLabel() const;

private:
    std::unique_ptr<Ui::AboutViewController> m_ui;
    const Localizer& m_localizer;
};
