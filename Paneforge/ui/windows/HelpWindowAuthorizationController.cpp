// HelpWindowAuthorizationController: styling, texts, and the relaunch through the shell with the
// executable path as "$1", so no character of the path is ever read as shell syntax.
#include "ui/windows/HelpWindowAuthorizationController.h"

#include "logic/app/CommonUtil.h"
#include "logic/app/Localizer.h"
#include "logic/app/Relaunch.h"
#include "logic/ports/ProcessLauncher.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/LocKey.h"
#include "ui_HelpWindowAuthorizationController.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPointer>

HelpWindowAuthorizationController::HelpWindowAuthorizationController(const UiContext& context)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::HelpWindowAuthorizationController>())
    , m_context(context) {
    m_ui->setupUi(this);
    LocKey::applyTo(this, m_context.localizer);
    awakeFromNib();
}

HelpWindowAuthorizationController::~HelpWindowAuthorizationController() = default;

void HelpWindowAuthorizationController::awakeFromNib() {
    m_ui->containerView->setAutoFillBackground(true);
    QPalette white = m_ui->containerView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_ui->containerView->setPalette(white);
    for (QWidget* pane : {m_ui->leftContainerView, m_ui->rightContainerView})
        pane->setAutoFillBackground(false);
    CustomWindowController::makeWhite(this);
    m_ui->iconLabel->setPixmap(QIcon(":/icons/paneforge.svg").pixmap(72, 72));

    // Return presses Done: the focused default button takes it, and keyPressEvent takes it
    // from anywhere else in the window (default buttons act on their own only in dialogs).
    m_ui->doneButton->setDefault(true);
    connect(m_ui->doneButton, &QPushButton::clicked, this, [this] {
        if (explainsGnome())
            installGnomeExtension();
        else
            relaunchApplication();
    });
    localizeTexts();
}

void HelpWindowAuthorizationController::localizeTexts() {
    auto text = [this](const char* key) {
        return QString::fromStdString(m_context.localizer.text(key));
    };
    m_ui->labelName->setText(QString::fromStdString(CommonUtil::applicationName()));
    if (explainsGnome()) {
        m_ui->labelDesc->setText(text("Help.Gnome.Desc"));
        m_ui->labelStepTitle->setText(text("Help.StepTitle"));
        m_ui->labelStep1->setText(text("Help.Gnome.Step1"));
        m_ui->labelStep2->setText(text("Help.Gnome.Step2"));
        m_ui->labelStep3->setText(text("Help.Gnome.Step3"));
        m_ui->labelStep4->clear();
        m_ui->labelStep4Sub->clear();
        m_ui->doneButton->setText(text("Help.Gnome.Btn.Install"));
        return;
    }
    m_ui->labelDesc->setText(text("Help.Desc"));
    m_ui->labelStepTitle->setText(text("Help.StepTitle"));
    m_ui->labelStep1->setText(text("Help.Step1"));
    m_ui->labelStep2->setText(text("Help.Step2"));
    m_ui->labelStep3->setText(text("Help.Step3"));
    m_ui->labelStep4->setText(text("Help.Step4"));
    m_ui->labelStep4Sub->setText(text("Help.Step4.Sub"));
    m_ui->doneButton->setText(text("Help.Btn.Finish"));
}

void HelpWindowAuthorizationController::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_ui->doneButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindowAuthorizationController::present() {
    CustomWindowController::centreOnScreen(this);
    show();
    raise();
    activateWindow();
    m_ui->doneButton->setFocus();
}

void HelpWindowAuthorizationController::installGnomeExtension() {
    // The install runs gnome-shell and gsettings away from the interface thread; the button
    // waits for it, so a second press does not start a second install.
    m_ui->doneButton->setEnabled(false);
    m_context.installGnomeExtension([guide = QPointer<HelpWindowAuthorizationController>(this)](
                                        Expected<std::string> installed) {
        if (guide)
            guide->showInstallOutcome(installed);
    });
}

void HelpWindowAuthorizationController::showInstallOutcome(const Expected<std::string>& installed) {
    if (!installed) {
        m_context.trace.write("guide: installing the GNOME extension failed: " +
                              installed.error().description);
        m_ui->labelStep4->setText(
            QString::fromStdString(m_context.localizer.text("Help.Gnome.Failed")));
        m_ui->labelStep4Sub->setText(QString::fromStdString(installed.error().description));
        m_ui->doneButton->setEnabled(true);
        return;
    }
    m_ui->labelStep4->setText(
        QString::fromStdString(m_context.localizer.text("Help.Gnome.Installed")));
    m_ui->labelStep4Sub->clear();
    m_ui->doneButton->setText(
        QString::fromStdString(m_context.localizer.text("Help.Gnome.Btn.Installed")));
    m_ui->doneButton->setEnabled(false);
}

void HelpWindowAuthorizationController::relaunchApplication() {
    // The new Paneforge reads the settings as soon as it starts: nothing may still be waiting
    // to be written then.
    if (auto written = m_context.settings.synchronizeIfPending(); !written)
        m_context.trace.write("guide: could not save the settings before relaunching: " +
                              written.error().description);
    auto started = m_context.processLauncher.startDetached(
        Relaunch::kShell, Relaunch::shellArguments(m_context.executablePath));
    if (!started)
        m_context.trace.write("guide: could not relaunch: " + started.error().description);
    if (m_context.quit)
        m_context.quit();
}

QWidget* HelpWindowAuthorizationController::containerView() const {
    return m_ui->containerView;
}
QWidget* HelpWindowAuthorizationController::leftContainerView() const {
    return m_ui->leftContainerView;
}
QWidget* HelpWindowAuthorizationController::rightContainerView() const {
    return m_ui->rightContainerView;
}
QPushButton* HelpWindowAuthorizationController::doneButton() const {
    return m_ui->doneButton;
}
QLabel* HelpWindowAuthorizationController::labelName() const {
    return m_ui->labelName;
}
QLabel* HelpWindowAuthorizationController::labelDesc() const {
    return m_ui->labelDesc;
}
QLabel* HelpWindowAuthorizationController::labelStepTitle() const {
    return m_ui->labelStepTitle;
}
QLabel* HelpWindowAuthorizationController::labelStep1() const {
    return m_ui->labelStep1;
}
QLabel* HelpWindowAuthorizationController::labelStep2() const {
    return m_ui->labelStep2;
}
QLabel* HelpWindowAuthorizationController::labelStep3() const {
    return m_ui->labelStep3;
}
QLabel* HelpWindowAuthorizationController::labelStep4() const {
    return m_ui->labelStep4;
}
QLabel* HelpWindowAuthorizationController::labelStep4Sub() const {
    return m_ui->labelStep4Sub;
}
