// NotificationCenter: a snapshot of ids is taken before delivery so handlers can unsubscribe.
#include "logic/app/NotificationCenter.h"

#include <vector>

NotificationCenter::ObserverId NotificationCenter::observe(std::string_view name,
                                                           std::function<void()> handler) {
    const ObserverId id = m_nextId++;
    m_observers.emplace(id, Observer{std::string(name), std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

void NotificationCenter::post(std::string_view name) {
    std::vector<ObserverId> ids;
    for (const auto& [id, observer] : m_observers)
        if (observer.name == name)
            ids.push_back(id);
    for (ObserverId id : ids) {
        auto found = m_observers.find(id);
        if (found == m_observers.end())
            continue;
        auto handler = found->second.handler; // the handler may remove its own entry
        handler();
    }
}
