// ModifierMapping: the search through the modifier map and the lock variants.
#include "logic/desktoprules/ModifierMapping.h"

#include "logic/shortcuts/Shortcut.h"

#include <algorithm>

namespace {

std::uint16_t modifierWith(const std::array<std::vector<std::uint32_t>, 8>& keysyms,
                           std::initializer_list<std::uint32_t> wanted, int firstIndex) {
    for (int index = firstIndex; index < 8; ++index)
        for (std::uint32_t keysym : keysyms[static_cast<std::size_t>(index)])
            if (std::find(wanted.begin(), wanted.end(), keysym) != wanted.end())
                return static_cast<std::uint16_t>(1 << index);
    return 0;
}

} // namespace

ModifierMapping
ModifierMapping::fromKeysyms(const std::array<std::vector<std::uint32_t>, 8>& keysyms) {
    ModifierMapping mapping;
    // Alt and Super live on Mod1..Mod5 (index 3 on); Meta stands in for Alt on keyboards whose
    // Alt keys produce Meta.
    mapping.m_alt = modifierWith(keysyms, {kAltL, kAltR}, 3);
    if (mapping.m_alt == 0)
        mapping.m_alt = modifierWith(keysyms, {kMetaL, kMetaR}, 3);
    mapping.m_super = modifierWith(keysyms, {kSuperL, kSuperR}, 3);
    mapping.m_numLock = modifierWith(keysyms, {kNumLock}, 3);
    mapping.m_scrollLock = modifierWith(keysyms, {kScrollLock}, 3);
    // Lock is the core protocol's lock modifier whichever key sets it.
    mapping.m_capsLock = kLockMask;
    return mapping;
}

ModifierMapping ModifierMapping::conventional() {
    ModifierMapping mapping;
    mapping.m_alt = 1 << 3;
    mapping.m_numLock = 1 << 4;
    mapping.m_super = 1 << 6;
    return mapping;
}

std::optional<std::uint16_t> ModifierMapping::xModifiers(std::uint32_t flags) const {
    std::uint16_t mask = 0;
    if (flags & ModifierFlag::shift)
        mask |= kShiftMask;
    if (flags & ModifierFlag::control)
        mask |= kControlMask;
    if (flags & ModifierFlag::alt) {
        if (m_alt == 0)
            return std::nullopt;
        mask |= m_alt;
    }
    if (flags & ModifierFlag::super) {
        if (m_super == 0)
            return std::nullopt;
        mask |= m_super;
    }
    return mask;
}

std::vector<std::uint16_t> ModifierMapping::lockVariants() const {
    // A lock that shares its bit with a shortcut modifier would turn the variant into another
    // combination; such a lock is left out.
    const std::uint16_t used = kShiftMask | kControlMask | m_alt | m_super;
    std::vector<std::uint16_t> locks;
    for (std::uint16_t lock : {m_capsLock, m_numLock, m_scrollLock})
        if (lock != 0 && (lock & used) == 0 &&
            std::find(locks.begin(), locks.end(), lock) == locks.end())
            locks.push_back(lock);
    std::vector<std::uint16_t> variants;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        std::uint16_t mask = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if (subset & (1u << i))
                mask |= locks[i];
        variants.push_back(mask);
    }
    return variants;
}

std::uint16_t ModifierMapping::shortcutBits(std::uint16_t eventState) const {
    const std::uint16_t used = kShiftMask | kControlMask | m_alt | m_super;
    return eventState & used;
}

std::string ModifierMapping::describe() const {
    auto bit = [](std::uint16_t mask) {
        static constexpr const char* kNames[] = {"Shift", "Lock", "Control", "Mod1",
                                                 "Mod2",  "Mod3", "Mod4",    "Mod5"};
        for (int i = 0; i < 8; ++i)
            if (mask == (1 << i))
                return std::string(kNames[i]);
        return std::string("none");
    };
    return "Alt " + bit(m_alt) + ", Super " + bit(m_super) + ", Caps Lock " + bit(m_capsLock) +
           ", Num Lock " + bit(m_numLock) + ", Scroll Lock " + bit(m_scrollLock);
}
