// NotificationCenter: in-process notifications by name, delivered synchronously to observers on
// the posting thread. One instance, made by main and passed in; no global default centre.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class NotificationCenter {
public:
    using ObserverId = std::uint64_t;

    // Posted by start-up once the window-control check has stored its result.
    static constexpr std::string_view kAuthorizedNotification =
        "kUserDefaultHasAuthorizedNotification";

    ObserverId observe(std::string_view name, std::function<void()> handler);
    void removeObserver(ObserverId id);
    // Runs every observer of the name, in the order they were added. An observer may remove
    // itself or others while this runs.
    void post(std::string_view name);

private:
    struct Observer {
        std::string name;
        std::function<void()> handler;
    };
    std::map<ObserverId, Observer> m_observers;
    ObserverId m_nextId = 1;
};
