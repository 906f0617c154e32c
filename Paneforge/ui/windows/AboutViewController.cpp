// AboutViewController: texts set once, when the pane loads.
#include "ui/windows/AboutViewController.h"

#include "logic/app/CommonUtil.h"
#include "logic/app/Localizer.h"
#include "ui/windows/LocKey.h"
#include "ui_AboutViewController.h"

AboutViewController::AboutViewController(const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::AboutViewController>())
    , m_localizer(localizer) {
    m_ui->setupUi(this);
    LocKey::applyTo(this, localizer);
    m_ui->iconLabel->setPixmap(QIcon(":/icons/paneforge.svg").pixmap(64, 64));
    viewDidLoad();
}

AboutViewController::~AboutViewController() = default;

void AboutViewController::viewDidLoad() {
    m_ui->privacyLabel->hide();
    m_ui->nameLabel->setText(QString::fromStdString(CommonUtil::applicationName()));
    m_ui->versionLabel->setText(QString::fromStdString(CommonUtil::applicationVersion()));
    m_ui->accessibilityLabel->setText(
        QString::fromStdString(m_localizer.text("About.Accessibility")));
}

QLabel* AboutViewController::nameLabel() const {
    return m_ui->nameLabel;
}
QLabel* AboutViewController::versionLabel() const {
    return m_ui->versionLabel;
}
QLabel* AboutViewController::privacyLabel() const {
    return m_ui->privacyLabel;
}
QLabel* AboutViewController::copyrightLabel() const {
    return m_ui->copyrightLabel;
}
QLabel* AboutViewController::accessibilityLabel() const {
    return m_ui->accessibilityLabel;
}
