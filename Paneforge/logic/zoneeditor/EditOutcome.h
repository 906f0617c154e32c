// EditOutcome: what a zone editor operation did; a refusal changed nothing.
#pragma once

#include "logic/zoneeditor/EditRefusal.h"

#include <optional>

// What an operation did: changed the layout (one undo step), left it as it was because there was
// nothing to do, or refused with a reason (and changed nothing).
class EditOutcome {
public:
    EditOutcome() = default;
    EditOutcome(EditRefusal refusal)
        : m_refusal(refusal) {}

    bool done() const { return !m_refusal; }
    explicit operator bool() const { return done(); }
    std::optional<EditRefusal> refusal() const { return m_refusal; }

private:
    std::optional<EditRefusal> m_refusal;
};
