// AgentWindowTable: every operation on one window is a hash lookup and at most two map updates,
// never a pass over all of them: windows come and go by the thousand when a session is restored.
#include "bridge/AgentWindowTable.h"

#include <algorithm>

// Keeps the same shared window state under three keys: its id, its place in the agent's order and
// its latest activation. The entry found by id holds the numbers that key the two ordered maps, so
// a change to one window goes from id straight to its places there. Each window in the table has a
// place in the agent's order, but one in the activation map only once it was activated.
AgentWindowTable::StatePtr AgentWindowTable::find(const std::string& id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second.state;
}

std::pair<AgentWindowTable::StatePtr, bool> AgentWindowTable::findOrAdd(const std::string& id) {
    auto [it, added] = m_byId.try_emplace(id);
    if (added) {
        it->second.state = std::make_shared<AgentWindowState>();
        it->second.agentOrder = m_nextAgentOrder++;
        m_inAgentOrder.emplace(it->second.agentOrder, it->second.state);
    }
    return {it->second.state, added};
}

std::vector<AgentWindowTable::StatePtr>
AgentWindowTable::remove(const std::unordered_set<std::string>& ids) {
    std::vector<std::pair<std::uint64_t, StatePtr>> removed;
    for (const std::string& id : ids) {
        const auto it = m_byId.find(id);
        if (it == m_byId.end())
            continue;
        Entry& entry = it->second;
        m_inAgentOrder.erase(entry.agentOrder);
        if (entry.activation)
            m_byActivation.erase(*entry.activation);
        // The number goes along with the state because ids is unordered: windows met as 7, 2, 5
        // are sorted to 2, 5, 7 below.
        removed.emplace_back(entry.agentOrder, std::move(entry.state));
        // Comes last: entry refers into this map, and its two keys are needed above.
        m_byId.erase(it);
    }
    std::sort(removed.begin(), removed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<StatePtr> windows;
    windows.reserve(removed.size());
    for (auto& [order, state] : removed)
        windows.push_back(std::move(state));
    return windows;
}

std::vector<AgentWindowTable::StatePtr> AgentWindowTable::takeAll() {
    std::vector<StatePtr> windows;
    windows.reserve(m_inAgentOrder.size());
    for (auto& [order, state] : m_inAgentOrder)
        windows.push_back(std::move(state));
    // The counters keep running, so numbers are not reused.
    m_byId.clear();
    m_inAgentOrder.clear();
    m_byActivation.clear();
    return windows;
}

void AgentWindowTable::activate(const std::string& id) {
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return;
    Entry& entry = it->second;
    // Without this the window would stay under its old number too and be visited twice.
    if (entry.activation)
        m_byActivation.erase(*entry.activation);
    entry.activation = m_nextActivation++;
    m_byActivation.emplace(*entry.activation, entry.state);
}
