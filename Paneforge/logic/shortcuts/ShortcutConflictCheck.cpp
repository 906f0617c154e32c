// ShortcutConflictCheck: the set the user was last told about is kept in the settings, so a
// restart with the same desktop says nothing again.
#include "logic/shortcuts/ShortcutConflictCheck.h"

#include "logic/ports/Alerts.h"
#include "logic/ports/InputGrabProbe.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/shortcuts/AlternativeShortcuts.h"
#include "logic/shortcuts/ShortcutConflicts.h"
#include "logic/shortcuts/ShortcutKeys.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/ShortcutText.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "logic/support/TraceLog.h"

namespace {

std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

// Every key the check follows: the placements' in the order of the default table, then the zone
// shortcuts'.
std::vector<std::string_view> checkedKeys() {
    std::vector<std::string_view> keys;
    for (const auto& row : ShortcutManager::defaultShortcuts())
        keys.push_back(SettingsKeys::shortcutKey(row.target).name);
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        keys.push_back(row.key);
    return keys;
}

} // namespace

ShortcutConflictCheck::ShortcutConflictCheck(Dependencies dependencies)
    : m_deps(std::move(dependencies)) {}

ShortcutConflictCheck::~ShortcutConflictCheck() {
    for (SettingsStore::ObserverId id : m_observers)
        m_deps.settings.removeObserver(id);
}

void ShortcutConflictCheck::start() {
    for (const std::string_view key : checkedKeys())
        m_observers.push_back(m_deps.settings.observe(key, [this, key] { probe({key}); }));
    check();
}

std::optional<Shortcut> ShortcutConflictCheck::shortcutOf(std::string_view key) const {
    const auto data = m_deps.settings.dataForKey(key);
    return data ? Shortcut::fromArchive(*data) : std::nullopt;
}

void ShortcutConflictCheck::probe(const std::vector<std::string_view>& keys) {
    std::vector<Shortcut> shortcuts;
    for (const std::string_view key : keys)
        if (auto shortcut = shortcutOf(key))
            shortcuts.push_back(*shortcut);
    const std::vector<std::string> holders = m_deps.probe.holders(shortcuts);
    for (std::size_t i = 0; i < shortcuts.size() && i < holders.size(); ++i)
        m_deps.conflicts.setInputGrabHolder(shortcuts[i], holders[i]);
}

void ShortcutConflictCheck::check() {
    if (!m_deps.readDesktopBindings) {
        judge();
        return;
    }
    const std::uint64_t thisCheck = ++m_newestCheck;
    m_deps.readDesktopBindings([this, thisCheck, alive = std::weak_ptr<int>(m_lifetime)](
                                   std::vector<DesktopBinding> bindings) {
        if (alive.expired() || thisCheck != m_newestCheck)
            return;
        m_deps.conflicts.setDesktopBindings(std::move(bindings));
        judge();
    });
}

void ShortcutConflictCheck::judge() {
    probe(checkedKeys());

    std::vector<ShortcutReportLine> taken;
    for (const ShortcutReportLine& line : report()) {
        if (line.status.state != BindingState::taken)
            continue;
        taken.push_back(line);
        if (m_deps.trace.enabled())
            m_deps.trace.write("shortcuts: " + line.status.detail);
    }
    const std::string seen = fingerprint(taken);
    if (m_deps.settings.stringForKey(SettingsKeys::takenShortcutsNoticed) == seen)
        return;
    m_deps.settings.setString(SettingsKeys::takenShortcutsNoticed, seen);
    m_deps.settings.synchronize();
    if (!taken.empty())
        notify(taken);
}

std::vector<ShortcutReportLine> ShortcutConflictCheck::report() const {
    std::vector<ShortcutReportLine> lines;
    for (const auto& row : ShortcutManager::defaultShortcuts()) {
        const std::string_view key = SettingsKeys::shortcutKey(row.target).name;
        lines.push_back({TargetPositions::rawValue(row.target), row.target, shortcutOf(key),
                         m_deps.binder.status(key)});
    }
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        lines.push_back(
            {row.key, std::nullopt, shortcutOf(row.key), m_deps.binder.status(row.key)});
    return lines;
}

std::vector<ShortcutReportLine> ShortcutConflictCheck::listing() const {
    std::vector<ShortcutReportLine> lines = report();
    // The actions after the placements, where they were before the zone shortcuts came.
    const auto zones = static_cast<std::ptrdiff_t>(ZoneShortcuts::kCount);
    std::vector<ShortcutReportLine> actions;
    for (const WindowActions::Entry& entry : WindowActions::kAll) {
        const std::string_view key = SettingsKeys::shortcutKey(entry.action).name;
        actions.push_back(
            {entry.rawValue, std::nullopt, shortcutOf(key), m_deps.binder.status(key)});
    }
    lines.insert(lines.end() - zones, actions.begin(), actions.end());
    return lines;
}

std::string ShortcutConflictCheck::reportText(const std::vector<ShortcutReportLine>& lines) {
    // A holder's name comes from outside (a window manager's name, a desktop's settings): it
    // must not break the line or its columns.
    auto oneField = [](std::string text) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        return text;
    };
    std::string text;
    for (const ShortcutReportLine& line : lines) {
        text += std::string(line.name) + "\t" +
                (line.shortcut ? ShortcutText::describe(*line.shortcut) : std::string("none")) +
                "\t";
        switch (line.status.state) {
        case BindingState::active:
            text += "active";
            break;
        case BindingState::taken:
            text += "taken";
            if (!line.status.holder.empty())
                text += "\t" + oneField(line.status.holder);
            break;
        case BindingState::unavailable:
            text += "unavailable\t" + oneField(line.status.detail);
            break;
        case BindingState::noShortcut:
        case BindingState::notBound:
            text += "none";
            break;
        }
        text += "\n";
    }
    return text;
}

std::string ShortcutConflictCheck::fingerprint(const std::vector<ShortcutReportLine>& taken) {
    std::string text;
    for (const ShortcutReportLine& line : taken) {
        if (!text.empty())
            text += ",";
        text += std::string(line.name) + "=" +
                (line.shortcut ? ShortcutText::describe(*line.shortcut) : std::string("none"));
    }
    return text;
}

std::string ShortcutConflictCheck::noticeText(const std::vector<ShortcutReportLine>& taken) const {
    std::string text = m_deps.localize("TakenShortcuts.Message") + "\n";
    std::string alternatives;
    for (const ShortcutReportLine& line : taken) {
        const std::string name = ShortcutKeys::title(line.name, m_deps.localize);
        const std::string combination =
            line.shortcut ? ShortcutText::describe(*line.shortcut) : std::string();
        std::string entry = line.status.holder.empty()
                                ? m_deps.localize("TakenShortcuts.Line")
                                : replaced(m_deps.localize("TakenShortcuts.LineWithHolder"), "%3",
                                           line.status.holder);
        text += "\n" + replaced(replaced(entry, "%1", name), "%2", combination);
        const auto alternative =
            line.target ? AlternativeShortcuts::alternative(*line.target) : std::nullopt;
        if (alternative && line.shortcut != alternative)
            alternatives +=
                "\n" + replaced(replaced(m_deps.localize("TakenShortcuts.Line"), "%1", name), "%2",
                                ShortcutText::describe(*alternative));
    }
    if (!alternatives.empty())
        text += "\n\n" + m_deps.localize("TakenShortcuts.Alternatives") + "\n" + alternatives;
    return text;
}

void ShortcutConflictCheck::notify(const std::vector<ShortcutReportLine>& taken) {
    // The notice waits for an answer in a loop of its own; a check that comes meanwhile (a
    // keyboard mapping change) must not stack a second notice on it.
    if (m_noticeShowing)
        return;
    m_noticeShowing = true;
    const auto choice = m_deps.alerts.runInformational(
        noticeText(taken), {m_deps.localize("TakenShortcuts.UseAlternatives"),
                            m_deps.localize("TakenShortcuts.OpenPreferences")});
    m_noticeShowing = false;
    if (choice == 0u) {
        std::vector<WindowTargetPosition> targets;
        for (const ShortcutReportLine& line : taken)
            if (line.target)
                targets.push_back(*line.target);
        AlternativeShortcuts::use(m_deps.settings, targets);
        if (m_deps.trace.enabled())
            m_deps.trace.write("shortcuts: the alternatives are in use");
        // The alternatives are checked like any shortcut; a desktop that holds one of them too
        // is a new set, and the user hears about it.
        check();
    } else if (choice == 1u && m_deps.openPreferences) {
        m_deps.openPreferences();
    }
}
