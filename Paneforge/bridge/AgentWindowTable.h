// AgentWindowTable: the windows an agent reported, by id, in the agent's order (stacking order at
// its snapshot, then creation order) and in the order they were last active. Bookkeeping only: it
// announces nothing and reads nothing the agent sends.
#pragma once

#include "bridge/AgentWindowState.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class AgentWindowTable {
public:
    using StatePtr = std::shared_ptr<AgentWindowState>;

    StatePtr find(const std::string& id) const;
    bool contains(const std::string& id) const { return m_byId.contains(id); }
    std::size_t size() const { return m_byId.size(); }
    // The window with this id, and whether it is new: a new one is last in the agent's order and
    // was never active.
    std::pair<StatePtr, bool> findOrAdd(const std::string& id);
    // The known windows among ids, in the agent's order, out of the table.
    std::vector<StatePtr> remove(const std::unordered_set<std::string>& ids);
    // Every window, in the agent's order; the table is empty after.
    std::vector<StatePtr> takeAll();
    // A known window becomes the most recently active one; an unknown id changes nothing.
    void activate(const std::string& id);

    template <typename Visit> void forEachInAgentOrder(Visit visit) const {
        for (const auto& [order, state] : m_inAgentOrder)
            visit(state);
    }
    // The first window in the agent's order that matches, or null.
    template <typename Match> StatePtr firstInAgentOrder(Match match) const {
        for (const auto& [order, state] : m_inAgentOrder)
            if (match(*state))
                return state;
        return nullptr;
    }
    // The most recently active window that matches, or null.
    template <typename Match> StatePtr mostRecentlyActive(Match match) const {
        for (auto it = m_byActivation.rbegin(); it != m_byActivation.rend(); ++it)
            if (match(*it->second))
                return it->second;
        return nullptr;
    }

private:
    struct Entry {
        StatePtr state;
        std::uint64_t agentOrder = 0;
        std::optional<std::uint64_t> activation;
    };

    std::unordered_map<std::string, Entry> m_byId;
    // Keyed by numbers that only count up, as windows come and as they become active, so that
    // each map keeps its order and a window leaves it in logarithmic time.
    std::map<std::uint64_t, StatePtr> m_inAgentOrder;
    std::map<std::uint64_t, StatePtr> m_byActivation;
    std::uint64_t m_nextAgentOrder = 0;
    std::uint64_t m_nextActivation = 0;
};
