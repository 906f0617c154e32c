// FakeHotkeyGrabber: grabs in memory; a test presses combinations and marks some as taken.
#pragma once

#include "logic/ports/HotkeyGrabber.h"
#include "logic/shortcuts/Shortcut.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class FakeHotkeyGrabber : public HotkeyGrabber {
public:
    struct Grab {
        Shortcut shortcut;
        std::function<void()> onPress;
    };

    HotkeyId add(const Shortcut& shortcut, std::function<void()> onPress) override {
        const HotkeyId id = nextId++;
        grabs.emplace(id, Grab{shortcut, std::move(onPress)});
        log.push_back("add " + std::to_string(shortcut.keyCode()));
        return id;
    }
    void remove(HotkeyId id) override {
        auto it = grabs.find(id);
        if (it == grabs.end()) {
            log.push_back("remove of an unknown id");
            return;
        }
        log.push_back("remove " + std::to_string(it->second.shortcut.keyCode()));
        grabs.erase(it);
    }
    BindingStatus state(HotkeyId id) const override {
        auto it = grabs.find(id);
        if (it == grabs.end())
            return {BindingState::notBound, "unknown id"};
        if (taken.contains(it->second.shortcut.keyCode()))
            return {BindingState::taken, "held by another program"};
        return {BindingState::active, {}};
    }

    // Runs the handler of the first grab of the combination that is in force; false if none.
    bool press(const Shortcut& shortcut) {
        for (auto& [id, grab] : grabs) {
            if (grab.shortcut == shortcut && !taken.contains(shortcut.keyCode())) {
                auto handler = grab.onPress;
                handler();
                return true;
            }
        }
        return false;
    }

    std::map<HotkeyId, Grab> grabs;
    // Key codes another program holds.
    std::set<int> taken;
    std::vector<std::string> log;
    HotkeyId nextId = 1;
};
