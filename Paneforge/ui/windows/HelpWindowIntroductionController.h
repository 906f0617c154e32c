// HelpWindowIntroductionController: the short usage guide with the launch-at-login box, shown on
// the first launch that can control windows and from the menu's Help item.
#pragma once

#include "logic/ports/OnboardingWindows.h"
#include "logic/ports/UiContext.h"

#include <QWidget>
#include <memory>

namespace Ui {
class HelpWindowIntroductionController;
}
class QCheckBox;
class QLabel;

class HelpWindowIntroductionController : public QWidget, public AppWindow {
    Q_OBJECT
public:
    explicit HelpWindowIntroductionController(const UiContext& context);
    ~HelpWindowIntroductionController() override;

    void present() override;

    QLabel* labelDesc() const;
    QCheckBox* launchCheckbox() const;

private:
    void awakeFromNib();
    void windowDidLoad();

    std::unique_ptr<Ui::HelpWindowIntroductionController> m_ui;
    UiContext m_context;
};
