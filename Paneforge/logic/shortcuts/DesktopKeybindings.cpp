// DesktopKeybindings: accelerator names as GTK writes them (X keysym names, modifiers in angle
// brackets), mapped to the physical keys of Paneforge's key table.
#include "logic/shortcuts/DesktopKeybindings.h"

#include "logic/ports/ProgramRunner.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/support/TraceLog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

struct ModifierName {
    std::string_view name;
    std::uint32_t flag;
};
// GTK's names and their aliases; "Primary" is Control everywhere but on another platform.
constexpr std::array kModifierNames = std::to_array<ModifierName>({
    {"control", ModifierFlag::control},
    {"ctrl", ModifierFlag::control},
    {"ctl", ModifierFlag::control},
    {"primary", ModifierFlag::control},
    {"alt", ModifierFlag::alt},
    {"mod1", ModifierFlag::alt},
    {"shift", ModifierFlag::shift},
    {"shft", ModifierFlag::shift},
    {"super", ModifierFlag::super},
    {"mod4", ModifierFlag::super},
});

struct KeysymName {
    std::string_view keysym;
    int virtualKeyCode;
};
// X keysym names whose key is not found by its name in the key table. Keypad keys are listed
// under both their Num Lock names: a grab is on the key, whatever it types.
constexpr std::array kKeysymNames = std::to_array<KeysymName>({
    {"left", 123},       {"right", 124},       {"down", 125},        {"up", 126},
    {"return", 36},      {"tab", 48},          {"iso_left_tab", 48}, {"space", 49},
    {"backspace", 51},   {"escape", 53},       {"delete", 117},      {"help", 114},
    {"home", 115},       {"end", 119},         {"prior", 116},       {"page_up", 116},
    {"next", 121},       {"page_down", 121},   {"minus", 27},        {"equal", 24},
    {"bracketleft", 33}, {"bracketright", 30}, {"semicolon", 41},    {"apostrophe", 39},
    {"grave", 50},       {"backslash", 42},    {"comma", 43},        {"period", 47},
    {"slash", 44},       {"kp_0", 82},         {"kp_insert", 82},    {"kp_1", 83},
    {"kp_end", 83},      {"kp_2", 84},         {"kp_down", 84},      {"kp_3", 85},
    {"kp_next", 85},     {"kp_page_down", 85}, {"kp_4", 86},         {"kp_left", 86},
    {"kp_5", 87},        {"kp_begin", 87},     {"kp_6", 88},         {"kp_right", 88},
    {"kp_7", 89},        {"kp_home", 89},      {"kp_8", 91},         {"kp_up", 91},
    {"kp_9", 92},        {"kp_prior", 92},     {"kp_page_up", 92},   {"kp_decimal", 65},
    {"kp_delete", 65},   {"kp_multiply", 67},  {"kp_add", 69},       {"kp_divide", 75},
    {"kp_subtract", 78}, {"kp_equal", 81},     {"kp_enter", 76},
});

std::optional<int> keyOfKeysym(std::string_view keysym) {
    const std::string name = lower(keysym);
    for (const KeysymName& entry : kKeysymNames)
        if (entry.keysym == name)
            return entry.virtualKeyCode;
    // Letters, digits and function keys carry their own names in the key table.
    for (const VirtualKey& key : VirtualKeyCodes::all())
        if (lower(key.name) == name && key.name.find(' ') == std::string_view::npos)
            return key.virtualKeyCode;
    return std::nullopt;
}

// The single-quoted strings of a GVariant text such as ['<Super>Up', '<Alt>F5'] or '<Alt>d'.
std::vector<std::string> quotedStrings(std::string_view text) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while ((at = text.find('\'', at)) != std::string_view::npos) {
        const std::size_t end = text.find('\'', at + 1);
        if (end == std::string_view::npos)
            break;
        result.emplace_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return result;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        result.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

struct DesktopSource {
    std::string_view desktop;
    // Names in $XDG_CURRENT_DESKTOP that mean this desktop, in lower case.
    std::array<std::string_view, 3> names;
    std::array<std::string_view, 5> gsettingsSchemas;
    bool xfconf;
};
// Where each desktop keeps the bindings of its window manager, its shell and its media keys.
constexpr std::array kSources = std::to_array<DesktopSource>({
    {"GNOME",
     {"gnome", "gnome-flashback", "unity"},
     {"org.gnome.desktop.wm.keybindings", "org.gnome.mutter.keybindings",
      "org.gnome.shell.keybindings", "org.gnome.settings-daemon.plugins.media-keys", ""},
     false},
    {"MATE",
     {"mate", "", ""},
     {"org.mate.Marco.global-keybindings", "org.mate.Marco.window-keybindings",
      "org.mate.SettingsDaemon.plugins.media-keys", "", ""},
     false},
    {"Cinnamon",
     {"x-cinnamon", "cinnamon", ""},
     {"org.cinnamon.desktop.keybindings.wm", "org.cinnamon.desktop.keybindings.media-keys",
      "org.cinnamon.desktop.keybindings", "", ""},
     false},
    {"Xfce", {"xfce", "", ""}, {"", "", "", "", ""}, true},
});

const DesktopSource* sourceOf(std::string_view desktop) {
    for (const DesktopSource& source : kSources)
        if (source.desktop == desktop)
            return &source;
    return nullptr;
}

} // namespace

namespace DesktopKeybindings {

std::string desktopOf(std::string_view xdgCurrentDesktop) {
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    std::string_view rest = xdgCurrentDesktop;
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        const std::string name = lower(rest.substr(0, end));
        for (const DesktopSource& source : kSources)
            for (std::string_view alias : source.names)
                if (!alias.empty() && alias == name)
                    return std::string(source.desktop);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

std::optional<Shortcut> parseAccelerator(std::string_view accelerator) {
    std::uint32_t flags = 0;
    std::string_view rest = accelerator;
    while (!rest.empty() && rest.front() == '<') {
        const std::size_t end = rest.find('>');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string name = lower(rest.substr(1, end - 1));
        auto it = std::find_if(kModifierNames.begin(), kModifierNames.end(),
                               [&](const ModifierName& m) { return m.name == name; });
        // Meta, Hyper and the like: no shortcut of Paneforge's uses them.
        if (it == kModifierNames.end())
            return std::nullopt;
        flags |= it->flag;
        rest.remove_prefix(end + 1);
    }
    if (rest.empty())
        return std::nullopt;
    const auto key = keyOfKeysym(rest);
    if (!key)
        return std::nullopt;
    return Shortcut(*key, flags);
}

std::vector<DesktopBinding> parseGsettings(std::string_view output, std::string_view desktop) {
    std::vector<DesktopBinding> result;
    for (std::string_view line : lines(output)) {
        // "SCHEMA KEY VALUE"
        const std::size_t schemaEnd = line.find(' ');
        if (schemaEnd == std::string_view::npos)
            continue;
        const std::size_t keyEnd = line.find(' ', schemaEnd + 1);
        if (keyEnd == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(schemaEnd + 1, keyEnd - schemaEnd - 1);
        for (const std::string& accelerator : quotedStrings(line.substr(keyEnd + 1)))
            if (auto shortcut = parseAccelerator(accelerator))
                result.push_back({*shortcut, std::string(desktop) + ": " + std::string(key)});
    }
    return result;
}

std::vector<DesktopBinding> parseXfconf(std::string_view output) {
    struct Entry {
        std::string group;
        bool custom;
        DesktopBinding binding;
    };
    std::vector<Entry> entries;
    for (std::string_view line : lines(output)) {
        // "/xfwm4/custom/<Primary><Alt>Left      left_workspace_key"
        if (line.empty() || line.front() != '/')
            continue;
        const std::size_t groupEnd = line.find('/', 1);
        if (groupEnd == std::string_view::npos)
            continue;
        const std::size_t layerEnd = line.find('/', groupEnd + 1);
        if (layerEnd == std::string_view::npos)
            continue;
        const std::string_view layer = line.substr(groupEnd + 1, layerEnd - groupEnd - 1);
        if (layer != "custom" && layer != "default")
            continue;
        std::string_view rest = line.substr(layerEnd + 1);
        const std::size_t pathEnd = rest.find_first_of(" \t");
        const std::string_view accelerator = rest.substr(0, pathEnd);
        std::string_view action =
            pathEnd == std::string_view::npos ? std::string_view() : rest.substr(pathEnd);
        action.remove_prefix(std::min(action.find_first_not_of(" \t"), action.size()));
        // xfwm4 marks an emptied binding by the value "empty"; the key is free then.
        if (action.empty() || action == "empty")
            continue;
        if (auto shortcut = parseAccelerator(accelerator))
            entries.push_back({std::string(line.substr(1, groupEnd - 1)),
                               layer == "custom",
                               {*shortcut, "Xfce: " + std::string(action)}});
    }
    std::vector<DesktopBinding> result;
    for (const Entry& entry : entries) {
        const bool groupHasCustom =
            std::any_of(entries.begin(), entries.end(),
                        [&](const Entry& e) { return e.group == entry.group && e.custom; });
        if (entry.custom || !groupHasCustom)
            result.push_back(entry.binding);
    }
    return result;
}

void read(std::string_view desktop, ProgramRunner& runner, const TraceLog& trace,
          BindingsRead done) {
    const DesktopSource* source = sourceOf(desktop);
    if (source == nullptr) {
        done({});
        return;
    }
    // One slot per tool run, in the table's order: the answers come in any order, the bindings
    // and the trace lines go out in this one.
    struct Slot {
        // The schema, empty for xfconf.
        std::string schema;
        bool xfconf = false;
        std::optional<Expected<std::string>> answer;
    };
    struct Gathering {
        std::string desktop;
        std::vector<Slot> slots;
        std::size_t waiting = 0;
        BindingsRead done;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->desktop = std::string(source->desktop);
    gathering->done = std::move(done);
    if (source->xfconf)
        gathering->slots.push_back({"", true, std::nullopt});
    for (std::string_view schema : source->gsettingsSchemas)
        if (!schema.empty())
            gathering->slots.push_back({std::string(schema), false, std::nullopt});
    gathering->waiting = gathering->slots.size();

    const auto finish = [&trace](Gathering& all) {
        auto note = [&](const std::string& line) {
            if (trace.enabled())
                trace.write("desktop key bindings: " + line);
        };
        std::vector<DesktopBinding> result;
        for (Slot& slot : all.slots) {
            if (!slot.answer->hasValue()) {
                note((slot.xfconf ? std::string("xfconf-query") : "gsettings " + slot.schema) +
                     ": " + slot.answer->error().description);
                continue;
            }
            auto found = slot.xfconf ? parseXfconf(slot.answer->value())
                                     : parseGsettings(slot.answer->value(), all.desktop);
            result.insert(result.end(), found.begin(), found.end());
        }
        note(all.desktop + " holds " + std::to_string(result.size()) + " bindings");
        all.done(std::move(result));
    };
    for (std::size_t i = 0; i < gathering->slots.size(); ++i) {
        auto answered = [gathering, i, finish](Expected<std::string> text) {
            gathering->slots[i].answer = std::move(text);
            if (--gathering->waiting == 0)
                finish(*gathering);
        };
        if (gathering->slots[i].xfconf)
            runner.run("xfconf-query", {"-c", "xfce4-keyboard-shortcuts", "-l", "-v"}, answered);
        else
            runner.run("gsettings", {"list-recursively", gathering->slots[i].schema}, answered);
    }
}

} // namespace DesktopKeybindings
