// Where the editor's Save goes when the layouts changed while it was open: into the layout that
// was opened, renamed or not, and never into another one that took its name.
#include "logic/zoneeditor/EditedLayoutTarget.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row split into two zones, `first` wide and the rest: `columns("Work", 0.4)` is 40 % beside
// 60 %. The value is taken unchecked, so `first` must give a valid grid.
ZoneLayout columns(const std::string& name, double first) {
    return ZoneLayout::grid(name, {{1.0}, {first, 1 - first}, {{0, 1}}}).value();
}

// What the library holds when the editor opened "Work" (two columns at 40 %).
LayoutLibrary libraryWithWork() {
    // "Other" differs in its zones (50 %), so a case that renames it to "Work" yields the old name
    // with foreign zones.
    LayoutLibrary library;
    EXPECT_TRUE(library.add(columns("Work", 0.4)));
    EXPECT_TRUE(library.add(columns("Other", 0.5)));
    return library;
}

// Replaces the layout by a copy that differs only in its name, so the zones stay as they were
// opened. `from` must be in the library, as the result of `find` is dereferenced.
void rename(LayoutLibrary& library, const std::string& from, const std::string& to) {
    ZoneLayout renamed = *library.find(from);
    renamed.setName(to);
    ASSERT_TRUE(library.replace(from, renamed));
}

struct Meanwhile {
    const char* what;
    std::function<void(LayoutLibrary&)> change;
    // The name the edit is stored under; none: the Save is refused for this reason.
    std::optional<std::string> savedAs;
    // Read only in rows without `savedAs`; the rows that expect a Save leave it out.
    EditedLayoutTarget::Lost refusedFor = EditedLayoutTarget::Lost::gone;
};

TEST(EditedLayoutTarget, SavesIntoTheOpenedLayoutWhereverItIsNowOrNowhere) {
    using Lost = EditedLayoutTarget::Lost;
    const Meanwhile cases[] = {
        {"nothing", [](LayoutLibrary&) {}, "Work"},
        {"renamed", [](LayoutLibrary& l) { rename(l, "Work", "Office"); }, "Office"},
        {"renamed, and another layout renamed to its old name",
         [](LayoutLibrary& l) {
             // "Work" gives up its name first, so that "Other" can take it in the next line.
             rename(l, "Work", "Office");
             rename(l, "Other", "Work");
         },
         "Office"},
        {"deleted", [](LayoutLibrary& l) { ASSERT_TRUE(l.remove("Work")); }, std::nullopt,
         Lost::gone},
        {"deleted, and another layout renamed to its name",
         [](LayoutLibrary& l) {
             ASSERT_TRUE(l.remove("Work"));
             rename(l, "Other", "Work");
         },
         std::nullopt, Lost::changed},
        {"changed by hand under its name",
         [](LayoutLibrary& l) { ASSERT_TRUE(l.replace("Work", columns("Work", 0.6))); },
         std::nullopt, Lost::changed},
        {"duplicated, then renamed: two layouts hold its zones",
         [](LayoutLibrary& l) {
             // The copy has the same 40 % zones. Once "Work" is "Office", no layout bears the
             // opened name and two have the opened zones, so nothing tells them apart.
             ASSERT_TRUE(l.add(columns("Work copy", 0.4)));
             rename(l, "Work", "Office");
         },
         std::nullopt, Lost::ambiguous},
        {"duplicated only: its own name still holds it",
         [](LayoutLibrary& l) { ASSERT_TRUE(l.add(columns("Work copy", 0.4))); }, "Work"},
    };
    for (const Meanwhile& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutLibrary library = libraryWithWork();
        // Built before the change runs, as the editor does on opening: the target knows the layout
        // only as it was then.
        const EditedLayoutTarget target(*library.find("Work"));
        c.change(library);
        // Copied after the change, not before it: a refused Save has to keep what happened
        // meanwhile.
        const LayoutLibrary before = library;

        // The edit comes in under the old name "Work" in each row. Where the layout is now
        // "Office", the Save has to store it as "Office", with the new 30 % zones.
        const Expected<Done> saved = target.save(library, columns("Work", 0.3));
        if (c.savedAs) {
            ASSERT_TRUE(saved) << saved.error().description;
            ASSERT_NE(library.find(*c.savedAs), nullptr);
            EXPECT_EQ(*library.find(*c.savedAs), columns(*c.savedAs, 0.3));
            // The same count shows that the Save replaced a layout and did not add one.
            EXPECT_EQ(library.userLayouts().size(), before.userLayouts().size());
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(library, before) << "a refused Save changed the library";
            // The refusal left the library as it was, so asking for the name now gives the reason
            // that applied to the Save.
            const auto where = target.nameIn(library);
            ASSERT_TRUE(std::holds_alternative<EditedLayoutTarget::Missing>(where));
            EXPECT_EQ(std::get<EditedLayoutTarget::Missing>(where).why, c.refusedFor);
        }
    }
}

// The renamed layout's monitors keep it after the Save.
TEST(EditedLayoutTarget, ASaveAfterARenameKeepsTheAssignments) {
    LayoutLibrary library = libraryWithWork();
    const MonitorIdentity right{"RIGHT", {}, {}, {}};
    // Assigned under the old name before the rename, so the assignment has to survive both the
    // rename and the Save.
    library.assignments().assign({right}, 0, "Work");
    const EditedLayoutTarget target(*library.find("Work"));
    rename(library, "Work", "Office");
    ASSERT_TRUE(target.save(library, columns("Work", 0.3)));
    // The name shows that the monitor followed the rename; the comparison below shows that it also
    // gets the edited zones.
    EXPECT_EQ(library.layoutFor({right}, 0).name(), "Office");
    EXPECT_EQ(library.layoutFor({right}, 0), columns("Office", 0.3));
}

} // namespace
