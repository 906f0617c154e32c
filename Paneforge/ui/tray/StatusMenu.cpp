// StatusMenu: a left click opens the menu as a right click does, since many Linux trays give a
// left click to the application and users expect a menu from it.
#include "ui/tray/StatusMenu.h"

#include "ui/adapters/QtKeyEquivalent.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

QIcon iconNamed(const std::string& name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(QString::fromStdString(name));
    return QIcon(path);
}

} // namespace

StatusMenu::StatusMenu()
    : m_menu(std::make_unique<QMenu>()) {
    build();
}

StatusMenu::~StatusMenu() = default;

void StatusMenu::setHandlers(Handlers handlers) {
    m_handlers = std::move(handlers);
}

void StatusMenu::build() {
    // Halves, quarters, thirds, the whole-screen moves, restore and the monitor moves, the
    // layouts; then the commands.
    const std::size_t groupEnds[] = {4, 8, 11, 14, 17, 20, 21, 23, 25};
    std::size_t group = 0;
    for (std::size_t i = 0; i < MenuItems::kAll.size(); ++i) {
        const MenuItemEntry& entry = MenuItems::kAll[i];
        QAction* action = m_menu->addAction(QString::fromUtf8(entry.titleKey));
        action->setObjectName(QString::fromUtf8(entry.titleKey));
        // The key equivalent shows the global shortcut; the menu must not grab it as well.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setIconVisibleInMenu(true);
        const MenuItem item = entry.item;
        connect(action, &QAction::triggered, this, [this, item] {
            if (m_handlers.itemChosen)
                m_handlers.itemChosen(item);
        });
        m_actions[item] = action;
        if (item == MenuItem::layout) {
            m_layoutMenu = new QMenu(m_menu.get());
            m_layoutGroup = new QActionGroup(m_layoutMenu);
            m_layoutGroup->setExclusive(true);
            action->setMenu(m_layoutMenu);
        }
        if (group < std::size(groupEnds) && i + 1 == groupEnds[group]) {
            m_menu->addSeparator();
            ++group;
        }
    }
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        if (m_handlers.menuNeedsUpdate)
            m_handlers.menuNeedsUpdate();
        if (m_handlers.menuWillOpen)
            m_handlers.menuWillOpen();
    });
}

void StatusMenu::createStatusItem(const std::string& imageName) {
    m_tray = std::make_unique<QSystemTrayIcon>();
    const QIcon icon = iconNamed(imageName);
    if (!icon.isNull()) {
        // Trays that follow the desktop's colours may recolour a mask icon, as intended for it.
        QIcon templated = icon;
        templated.setIsMask(true);
        m_tray->setIcon(templated);
    }
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(QStringLiteral("Paneforge"));
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    popUp(QCursor::pos());
            });
    m_tray->show();
}

void StatusMenu::popUp(const QPoint& where) {
    m_menu->popup(where);
}

bool StatusMenu::trayHostRuns() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusMenu::trayHostAppeared() {
    if (!m_tray)
        return;
    // Qt looks for a tray only when the icon is shown; showing it again docks it in the new one.
    m_tray->hide();
    m_tray->show();
}

QAction* StatusMenu::action(MenuItem item) const {
    auto found = m_actions.find(item);
    return found == m_actions.end() ? nullptr : found->second;
}

void StatusMenu::setTitle(MenuItem item, const std::string& title) {
    action(item)->setText(QString::fromStdString(title));
}

void StatusMenu::setImage(MenuItem item, const std::string& imageName) {
    action(item)->setIcon(iconNamed(imageName));
}

void StatusMenu::setKeyEquivalent(MenuItem item, const std::string& text,
                                  std::uint32_t modifierFlags) {
    action(item)->setShortcut(QtKeyEquivalent::toKeySequence(text, modifierFlags));
}

void StatusMenu::setEnabled(MenuItem item, bool enabled) {
    action(item)->setEnabled(enabled);
}

void StatusMenu::setLayoutChoices(const std::vector<LayoutChoice>& choices) {
    if (choices == m_layoutChoices)
        return;
    m_layoutChoices = choices;
    for (QAction* old : m_layoutGroup->actions()) {
        m_layoutGroup->removeAction(old);
        m_layoutMenu->removeAction(old);
        old->deleteLater();
    }
    for (const LayoutChoice& choice : choices) {
        const QString name = QString::fromStdString(choice.name);
        // A name is shown as it is: an ampersand in it is no mnemonic.
        QAction* radio =
            m_layoutMenu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        radio->setObjectName(name);
        radio->setCheckable(true);
        radio->setChecked(choice.checked);
        m_layoutGroup->addAction(radio);
        connect(radio, &QAction::triggered, this, [this, name = choice.name] {
            if (m_handlers.layoutChosen)
                m_handlers.layoutChosen(name);
        });
    }
}

QList<QAction*> StatusMenu::layoutActions() const {
    return m_layoutGroup->actions();
}
