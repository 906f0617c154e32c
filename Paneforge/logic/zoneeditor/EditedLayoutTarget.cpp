/*
 * Finds the stored layout that an edit belongs to by comparing contents as well as names, then
 * replaces it. The layout as opened is kept unchanged as the reference, and each lookup searches
 * the library afresh, so nothing found earlier is reused. A save first resolves the present name;
 * if that fails, the reason becomes an error text and the library is not touched.
 */
#include "logic/zoneeditor/EditedLayoutTarget.h"

EditedLayoutTarget::EditedLayoutTarget(ZoneLayout opened)
    : m_opened(std::move(opened)) {}

const char* EditedLayoutTarget::messageKey(Lost why) {
    switch (why) {
    case Lost::gone:
        return "ZoneEditor.NotSavedDeleted";
    case Lost::changed:
        return "ZoneEditor.NotSavedChanged";
    case Lost::ambiguous:
        return "ZoneEditor.NotSavedAmbiguous";
    }
    return "ZoneEditor.NotSavedChanged";
}

bool EditedLayoutTarget::isOpenedUnder(const ZoneLayout& candidate) const {
    // Giving a copy the candidate's name makes the comparison cover everything except the name.
    ZoneLayout renamed = m_opened;
    renamed.setName(candidate.name());
    return candidate == renamed;
}

std::variant<std::string, EditedLayoutTarget::Missing>
EditedLayoutTarget::nameIn(const LayoutLibrary& library) const {
    // The name alone is not enough. If the opened layout "A" became "B" and another was renamed to
    // "A", this finds the wrong "A", the comparison rejects it, and the search below arrives at
    // "B".
    const ZoneLayout* same = library.find(m_opened.name());
    if (same != nullptr && *same == m_opened)
        return m_opened.name();
    // Renamed: a duplicate made before the rename holds the same zones, and then which one was
    // opened cannot be told.
    std::vector<std::string> renamed;
    for (const ZoneLayout& layout : library.userLayouts())
        if (layout.name() != m_opened.name() && isOpenedUnder(layout))
            renamed.push_back(layout.name());
    if (renamed.size() == 1)
        return renamed.front();
    if (renamed.size() > 1)
        return Missing{Lost::ambiguous};
    // With no match left, a layout still holding the old name means the contents were changed; no
    // such layout means it was deleted.
    return Missing{same != nullptr ? Lost::changed : Lost::gone};
}

std::string EditedLayoutTarget::describe(Lost why) const {
    switch (why) {
    case Lost::gone:
        return "the layout " + m_opened.name() + " was deleted while it was edited";
    case Lost::changed:
        break;
    case Lost::ambiguous:
        return "the layout " + m_opened.name() +
               " was renamed while it was edited, and more than one layout matches it";
    }
    return "the layout " + m_opened.name() + " was changed while it was edited";
}

Expected<Done> EditedLayoutTarget::save(LayoutLibrary& library, ZoneLayout edited) const {
    const auto name = nameIn(library);
    if (const auto* missing = std::get_if<Missing>(&name))
        return Error{describe(missing->why)};
    const std::string& present = std::get<std::string>(name);
    // The name is set before the edited layout is moved into the library, so a rename made
    // meanwhile survives. `present` refers to the local result and stays valid through the call.
    edited.setName(present);
    return library.replace(present, std::move(edited));
}
