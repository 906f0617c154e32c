// HelpWindowAuthorizationController: the guide shown when Paneforge cannot control windows on
// this desktop; explains how to get an X11 session and restarts Paneforge on Done. On GNOME it
// explains the Shell extension instead, and its one button installs it (no restart: Paneforge
// starts placing windows when the extension answers). Checks nothing.
#pragma once

#include "logic/ports/OnboardingWindows.h"
#include "logic/ports/UiContext.h"

#include <QWidget>
#include <memory>

namespace Ui {
class HelpWindowAuthorizationController;
}
class QLabel;
class QPushButton;

class HelpWindowAuthorizationController : public QWidget, public AppWindow {
    Q_OBJECT
public:
    explicit HelpWindowAuthorizationController(const UiContext& context);
    ~HelpWindowAuthorizationController() override;

    void present() override;

    // Starts "sh -c 'sleep 0.2; exec "$1"' sh PATH" without waiting, then quits. A shell that
    // cannot be started is traced; Paneforge quits all the same and the user starts it again.
    void relaunchApplication();
    // GNOME: installs and enables the extension and, once done, shows what happened.
    void installGnomeExtension();

    QWidget* containerView() const;
    QWidget* leftContainerView() const;
    QWidget* rightContainerView() const;
    QPushButton* doneButton() const;
    QLabel* labelName() const;
    QLabel* labelDesc() const;
    QLabel* labelStepTitle() const;
    QLabel* labelStep1() const;
    QLabel* labelStep2() const;
    QLabel* labelStep3() const;
    QLabel* labelStep4() const;
    QLabel* labelStep4Sub() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void awakeFromNib();
    void localizeTexts();
    void showInstallOutcome(const Expected<std::string>& installed);
    bool explainsGnome() const { return static_cast<bool>(m_context.installGnomeExtension); }

    std::unique_ptr<Ui::HelpWindowAuthorizationController> m_ui;
    UiContext m_context;
};
