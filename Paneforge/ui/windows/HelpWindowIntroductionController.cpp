// HelpWindowIntroductionController: a click on its box runs the same launch-at-login toggle as
// the preferences window, so the box never shows a state that did not take effect.
#include "ui/windows/HelpWindowIntroductionController.h"

#include "logic/app/Localizer.h"
#include "logic/settings/LaunchAtLogin.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/LocKey.h"
#include "ui_HelpWindowIntroductionController.h"

#include <QIcon>

HelpWindowIntroductionController::HelpWindowIntroductionController(const UiContext& context)
    : QWidget(nullptr, Qt::Window)
    , m_ui(std::make_unique<Ui::HelpWindowIntroductionController>())
    , m_context(context) {
    m_ui->setupUi(this);
    LocKey::applyTo(this, m_context.localizer);
    awakeFromNib();
    windowDidLoad();
}

HelpWindowIntroductionController::~HelpWindowIntroductionController() = default;

void HelpWindowIntroductionController::awakeFromNib() {
    m_ui->labelDesc->setText(QString::fromStdString(m_context.localizer.text("Help.Guide")));
    m_ui->launchCheckbox->setText(
        QString::fromStdString(m_context.localizer.text("Preferences.AutoLaunch")));
    CustomWindowController::makeWhite(this);
    m_ui->iconLabel->setPixmap(QIcon(":/icons/paneforge.svg").pixmap(64, 64));
}

void HelpWindowIntroductionController::windowDidLoad() {
    m_ui->launchCheckbox->setChecked(m_context.launchAtLogin.isEnabled());
    connect(m_ui->launchCheckbox, &QCheckBox::clicked, this, [this](bool checked) {
        m_context.launchAtLogin.toggle(
            checked, [this](bool shown) { m_ui->launchCheckbox->setChecked(shown); });
    });
}

void HelpWindowIntroductionController::present() {
    CustomWindowController::centreOnScreen(this);
    show();
    raise();
    activateWindow();
}

QLabel* HelpWindowIntroductionController::labelDesc() const {
    return m_ui->labelDesc;
}
QCheckBox* HelpWindowIntroductionController::launchCheckbox() const {
    return m_ui->launchCheckbox;
}
