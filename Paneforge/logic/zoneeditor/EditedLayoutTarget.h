// EditedLayoutTarget: which stored layout the editor's Save writes into. The library may change
// while the editor is open (the layout manager renames or deletes the layout, another layout is
// renamed to its old name, layouts.json is edited by hand), and a Save by the old name alone would
// then write into another layout or fail. The target is the layout as it was opened: under its own
// name while that still holds it unchanged, else under the one other name that holds exactly it
// (a rename), else none.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutLibrary.h"
#include "logic/zones/ZoneLayout.h"

#include <string>
#include <variant>

class EditedLayoutTarget {
public:
    enum class Lost { gone, changed, ambiguous };
    struct Missing {
        Lost why;
    };
    // The localization key of what the editor says when the Save has nowhere to go.
    static const char* messageKey(Lost why);
    // The same for the trace, naming the layout.
    std::string describe(Lost why) const;

    explicit EditedLayoutTarget(ZoneLayout opened);

    // The name the opened layout has in the library now, or why there is none.
    std::variant<std::string, Missing> nameIn(const LayoutLibrary& library) const;
    // Replaces the opened layout with the edited one under its present name (a rename made
    // meanwhile is kept); the edit's own name is not used.
    Expected<Done> save(LayoutLibrary& library, ZoneLayout edited) const;

    const ZoneLayout& opened() const { return m_opened; }

private:
    bool isOpenedUnder(const ZoneLayout& candidate) const;

    ZoneLayout m_opened;
};
