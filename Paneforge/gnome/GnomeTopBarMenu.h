// GnomeTopBarMenu: the tray menu as GNOME Shell shows it (GNOME shows no tray icons): the
// extension's top-bar menu, with the same items, titles, key texts, enabled states and layout
// submenu, which the status menu controller drives as it drives the tray. Sends the whole menu to
// the agent as one command whenever something changed; the agent reports the item chosen, by
// name, and a layout chosen by its place in the submenu.
#pragma once

#include "logic/ports/StatusMenuView.h"
#include "logic/support/Expected.h"

#include <QJsonObject>
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GnomeTopBarMenu final : public QObject, public StatusMenuView {
    Q_OBJECT

public:
    using Send = std::function<void(const QJsonObject& command)>;
    // The key text of a key equivalent as the desktop shows it ("Ctrl+Alt+←"); empty for none.
    using KeyText =
        std::function<std::string(const std::string& keyEquivalent, std::uint32_t modifierFlags)>;

    GnomeTopBarMenu(Send send, KeyText keyText);

    void createStatusItem(const std::string& imageName) override;
    void setTitle(MenuItem item, const std::string& title) override;
    void setImage(MenuItem item, const std::string& imageName) override;
    void setKeyEquivalent(MenuItem item, const std::string& text,
                          std::uint32_t modifierFlags) override;
    void setEnabled(MenuItem item, bool enabled) override;
    // At most kMaxLayoutChoices are sent, the first in list order: the protocol's bound.
    void setLayoutChoices(const std::vector<LayoutChoice>& choices) override;

    // The agent said hello (again): it has no menu yet.
    void republish();
    // The item an agent's "menuActivated" names (its title key), if any.
    static std::optional<MenuItem> itemNamed(const std::string& name);
    // The item a "menuActivated" event names, read as the bridge reads every string an agent
    // sends (at most 4 KiB): an error for a longer name, none for a name Paneforge does not know.
    static Expected<std::optional<MenuItem>> itemActivated(const QJsonObject& event);
    // The name of the layout a "menuActivated" of the layout submenu chose (its "choice", the
    // place in the submenu as last sent); none when the event chose no layout, an error for a
    // place out of range.
    Expected<std::optional<std::string>> layoutActivated(const QJsonObject& event) const;
    static constexpr int kMaxLayoutChoices = 64;
    // The menu command as it would be sent now.
    QJsonObject command() const;

private:
    struct State {
        std::string title;
        std::string keyText;
        bool enabled = true;
    };
    State& stateOf(MenuItem item);
    // Coalesces the many changes of one pass (a language, fourteen key texts) into one command.
    void schedule();

    Send m_send;
    KeyText m_keyText;
    bool m_created = false;
    bool m_scheduled = false;
    std::array<State, MenuItems::kAll.size()> m_states;
    std::vector<LayoutChoice> m_layoutChoices;
};
