// ZoneEditKeyboard: the editor's keys turned into session operations through the key table;
// holds the one piece of keyboard state, M waiting for its arrow. Save and Cancel are the
// window's to do, so they come back as what was asked.
#pragma once

#include "logic/zoneeditor/EditOutcome.h"
#include "logic/zoneeditor/EditorKeys.h"
#include "logic/zoneeditor/ZoneEditSession.h"

#include <optional>

class ZoneEditKeyboard {
public:
    enum class Request { none, save, cancel };
    struct Handled {
        bool known = false; // false: the key is not the editor's; let it through
        Request request = Request::none;
        EditOutcome outcome;
    };

    explicit ZoneEditKeyboard(ZoneEditSession& session)
        : m_session(session) {}

    Handled press(EditorKey key, EditorModifiers modifiers);
    bool waitingForMergeDirection() const { return m_mergePending; }

private:
    EditOutcome run(const EditorAction& action);

    ZoneEditSession& m_session;
    bool m_mergePending = false;
};
