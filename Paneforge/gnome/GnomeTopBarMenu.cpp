// GnomeTopBarMenu: the items go in the tray menu's order and groups; each is named by its title
// key, which is stable across languages.
#include "gnome/GnomeTopBarMenu.h"

#include "bridge/BridgeMessageReader.h"

#include <QJsonArray>
#include <QTimer>

#include <algorithm>

namespace {

// Halves, quarters, thirds, the whole-screen moves, restore and the monitor moves, the layouts,
// then the commands: as the tray menu groups them (a separator after each group's last item).
constexpr std::array<MenuItem, 9> kGroupEnds{
    MenuItem::bottom,         MenuItem::bottomRight,    MenuItem::right1_3,
    MenuItem::tileAllWindows, MenuItem::previousScreen, MenuItem::editLayouts,
    MenuItem::preferences,    MenuItem::checkUpdate,    MenuItem::help};

// The position found here is also the item's slot in m_states, and command() relies on that when
// it walks both arrays with one index. An item absent from kAll gets 0, the first entry's slot, so
// an item must be listed there to have a state of its own.
std::size_t indexOf(MenuItem item) {
    for (std::size_t i = 0; i < MenuItems::kAll.size(); ++i)
        if (MenuItems::kAll[i].item == item)
            return i;
    return 0;
}

} // namespace

GnomeTopBarMenu::GnomeTopBarMenu(Send send, KeyText keyText)
    : m_send(std::move(send))
    , m_keyText(std::move(keyText)) {}

GnomeTopBarMenu::State& GnomeTopBarMenu::stateOf(MenuItem item) {
    return m_states[indexOf(item)];
}

// Until this runs, the setters only store their values, because schedule() returns early while
// m_created is false. The first command then carries everything stored so far.
void GnomeTopBarMenu::createStatusItem(const std::string&) {
    // The icon is the extension's own copy of the status icon.
    m_created = true;
    schedule();
}

void GnomeTopBarMenu::setTitle(MenuItem item, const std::string& title) {
    stateOf(item).title = title;
    schedule();
}

void GnomeTopBarMenu::setImage(MenuItem, const std::string&) {
    // GNOME's menus show no item images.
}

void GnomeTopBarMenu::setKeyEquivalent(MenuItem item, const std::string& text,
                                       std::uint32_t modifierFlags) {
    // An empty text means no shortcut: the stored key text is cleared without asking m_keyText.
    stateOf(item).keyText = text.empty() ? std::string() : m_keyText(text, modifierFlags);
    schedule();
}

void GnomeTopBarMenu::setEnabled(MenuItem item, bool enabled) {
    stateOf(item).enabled = enabled;
    schedule();
}

void GnomeTopBarMenu::setLayoutChoices(const std::vector<LayoutChoice>& choices) {
    // The list is cut before it is compared, so a change past the bound sends nothing: of 70
    // layouts, places 0 to 63 are kept and a rename of the 65th goes unnoticed.
    std::vector<LayoutChoice> sent(
        choices.begin(),
        choices.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(choices.size()),
                                                   kMaxLayoutChoices));
    // The menu opening asks for the choices each time; only a change is sent.
    if (sent == m_layoutChoices)
        return;
    m_layoutChoices = std::move(sent);
    schedule();
}

Expected<std::optional<std::string>>
GnomeTopBarMenu::layoutActivated(const QJsonObject& event) const {
    if (!event.contains(QStringLiteral("choice")))
        return std::optional<std::string>();
    const Expected<long> place =
        BridgeMessageReader::integer(event, "choice", 0, kMaxLayoutChoices - 1);
    if (!place)
        return place.error();
    // The check above applies only the fixed bound; this one applies the current list. With three
    // layouts, place 5 passes the first and is refused here, before it can index past the end.
    if (static_cast<std::size_t>(place.value()) >= m_layoutChoices.size())
        return Error{"the menu has no layout at place " + std::to_string(place.value())};
    return std::optional<std::string>(
        m_layoutChoices[static_cast<std::size_t>(place.value())].name);
}

// Clearing the flag first lets schedule() arm a timer even when one is already pending. The first
// of the two to fire sends the menu and the other finds the flag cleared, so one command goes out.
void GnomeTopBarMenu::republish() {
    m_scheduled = false;
    schedule();
}

std::optional<MenuItem> GnomeTopBarMenu::itemNamed(const std::string& name) {
    for (const MenuItemEntry& entry : MenuItems::kAll)
        if (entry.titleKey == name)
            return entry.item;
    return std::nullopt;
}

// A name that cannot be read is an error, while a readable but unknown one is a success holding no
// item, so callers must check both levels.
Expected<std::optional<MenuItem>> GnomeTopBarMenu::itemActivated(const QJsonObject& event) {
    const Expected<std::string> name = BridgeMessageReader::text(event, "name");
    if (!name)
        return name.error();
    return itemNamed(name.value());
}

QJsonObject GnomeTopBarMenu::command() const {
    QJsonArray items;
    for (std::size_t i = 0; i < MenuItems::kAll.size(); ++i) {
        const MenuItemEntry& entry = MenuItems::kAll[i];
        const State& state = m_states[i];
        QJsonObject item{{QStringLiteral("name"),
                          QString::fromUtf8(entry.titleKey.data(),
                                            static_cast<qsizetype>(entry.titleKey.size()))},
                         {QStringLiteral("label"), QString::fromStdString(state.title)},
                         {QStringLiteral("accel"), QString::fromStdString(state.keyText)},
                         {QStringLiteral("enabled"), state.enabled}};
        // The order of this array is the contract with layoutActivated(), which takes the place
        // reported as an index into m_layoutChoices. The key is present even when there are no
        // layouts.
        if (entry.item == MenuItem::layout) {
            QJsonArray choices;
            for (const LayoutChoice& choice : m_layoutChoices)
                choices.append(
                    QJsonObject{{QStringLiteral("label"), QString::fromStdString(choice.name)},
                                {QStringLiteral("checked"), choice.checked}});
            item.insert(QStringLiteral("choices"), choices);
        }
        items.append(item);
        // Separators are entries of the same array and shift the positions after them, so an
        // entry's position is not its index in kAll; items are identified by name.
        for (const MenuItem end : kGroupEnds)
            if (entry.item == end)
                items.append(QJsonObject{{QStringLiteral("separator"), true}});
    }
    return QJsonObject{{QStringLiteral("command"), QStringLiteral("menu")},
                       {QStringLiteral("title"), QStringLiteral("Paneforge")},
                       {QStringLiteral("items"), items}};
}

void GnomeTopBarMenu::schedule() {
    if (!m_created || m_scheduled)
        return;
    m_scheduled = true;
    // A zero timer fires once control is back in the event loop, so command() reads the state left
    // by the last setter of the pass. Having this object as context drops the timer if the menu is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_scheduled)
            return;
        // Cleared before sending, so that a change made while m_send runs schedules a further
        // command.
        m_scheduled = false;
        m_send(command());
    });
}
