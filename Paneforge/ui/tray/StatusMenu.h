// StatusMenu: the tray icon and its menu. Shows what the status menu controller tells it and
// hands every choice back to it; decides nothing.
#pragma once

#include "logic/ports/StatusMenuView.h"

#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;

class StatusMenu : public QObject, public StatusMenuView {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> menuNeedsUpdate;
        std::function<void()> menuWillOpen;
        std::function<void(MenuItem)> itemChosen;
        // A layout of the layout submenu, by name.
        std::function<void(const std::string&)> layoutChosen = {};
    };

    StatusMenu();
    ~StatusMenu() override;

    // Whether a tray host runs now to show the icon in.
    static bool trayHostRuns();

    // Must be set before the status item is created.
    void setHandlers(Handlers handlers);

    void createStatusItem(const std::string& imageName) override;
    void setTitle(MenuItem item, const std::string& title) override;
    void setImage(MenuItem item, const std::string& imageName) override;
    void setKeyEquivalent(MenuItem item, const std::string& text,
                          std::uint32_t modifierFlags) override;
    void setEnabled(MenuItem item, bool enabled) override;
    void setLayoutChoices(const std::vector<LayoutChoice>& choices) override;

    QMenu* menu() const { return m_menu.get(); }
    QAction* action(MenuItem item) const;
    // The radio items of the layout submenu, in its order.
    QList<QAction*> layoutActions() const;
    // Opens the menu at a point (the tray icon's click position, or the pointer).
    void popUp(const QPoint& where);
    // A tray host started (or restarted) after the icon was made: dock the icon in it.
    void trayHostAppeared();

private:
    void build();

    Handlers m_handlers;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::map<MenuItem, QAction*> m_actions;
    // Both owned by the menu.
    QMenu* m_layoutMenu = nullptr;
    QActionGroup* m_layoutGroup = nullptr;
    std::vector<LayoutChoice> m_layoutChoices;
};
