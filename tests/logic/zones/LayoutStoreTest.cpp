// layouts.json on disk: kept through a link, a damaged or newer file never lost, hand edits taken
// in, and a failed change leaving both the file and the layouts in use as they were.
#include "logic/zones/LayoutStore.h"

#include "logic/zones/BuiltInLayouts.h"
#include "logic/zones/LayoutJson.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened yields an empty string, the same as an empty file, so a caller must
// look for text it knows should be there.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The unnamed stream closes at the end of the statement, so the bytes are on disk before a store
// opens or reloads the file. Existing text is replaced.
void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Counts newline characters, so a last line without one is not counted: an expected 1 asks for a
// single warning that also ends its line.
std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The four values match the monitor entry in kValidFile, which is how layoutFor finds "Halves" for
// it.
const MonitorIdentity kMonitor{"DP-1", "DEL", "U2720Q", "ABC"};

// The change most tests hand to the store: one row cut into columns of 0.25, 0.5 and 0.25, which
// add up to 1. An error from building or adding the layout goes back before anything is assigned.
Expected<Done> addThreeColumns(LayoutLibrary& library) {
    auto layout = ZoneLayout::grid("Three", {{1}, {0.25, 0.5, 0.25}, {{0, 1, 2}}});
    if (!layout)
        return layout.error();
    if (auto added = library.add(layout.value()); !added)
        return added;
    // Only the name links the monitor to the layout, so the layout is added first.
    library.assignments().assign({kMonitor}, 0, "Three");
    return Done{};
}

const char* kValidFile = R"({"version": 1, "layouts": [
  {"name": "Halves", "type": "canvas", "zones": [{"x": 0, "y": 0, "width": 0.5, "height": 1},
                                                 {"x": 0.5, "y": 0, "width": 0.5, "height": 1}]}],
  "monitors": [{"connector": "DP-1", "make": "DEL", "model": "U2720Q", "serial": "ABC",
                "layout": "Halves"}]})";

} // namespace

TEST(LayoutStore, LayoutsAndAssignmentsAreSavedAndReadBack) {
    TemporaryFolder folder;
    const auto file = folder.path() / "layouts.json";
    std::ostringstream warnings;
    {
        // No file exists yet, so the library holds just the built-in layouts, and the check on the
        // warnings at the end shows that this is not worth a message.
        LayoutStore store(file, warnings);
        EXPECT_EQ(store.library().layouts().size(), BuiltInLayouts::all().size());
        ASSERT_TRUE(store.change(addThreeColumns));
    }
    EXPECT_NE(contents(file).find("\"version\": 1"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask keeps the permission bits alone: the owner may read and write, and group and others
    // get nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The first store has gone out of scope, so what this one knows can only have come from the
    // file.
    LayoutStore again(file, warnings);
    EXPECT_EQ(again.library().layoutFor({kMonitor}, 0).name(), "Three");
    // The sizes are compared exactly, which works because 0.25 and 0.5 have exact binary values
    // and lose nothing on the way through text.
    EXPECT_EQ(again.library().layoutFor({kMonitor}, 0).gridLines().columnSizes,
              (std::vector<double>{0.25, 0.5, 0.25}));
    EXPECT_EQ(warnings.str(), "");
}

TEST(LayoutStore, ALinkedFileIsWrittenThroughTheLink) {
    TemporaryFolder folder;
    const auto target = folder.path() / "dotfiles" / "layouts.json";
    std::filesystem::create_directories(target.parent_path());
    const auto link = folder.path() / "layouts.json";
    // The target's folder exists but the target does not, so the link dangles when the store
    // opens, and the change has to create the file at its far end.
    std::filesystem::create_symlink(target, link);
    std::ostringstream warnings;
    LayoutStore store(link, warnings);
    ASSERT_TRUE(store.change(addThreeColumns));
    // is_symlink looks at the link itself. Saving by renaming a new file over this path would
    // leave a regular file here and fail the check.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(contents(target).find("Three"), std::string::npos);
}

TEST(LayoutStore, ADamagedFileIsKeptAsideInOneLineAndTheBuiltInsApply) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each text goes wrong at a different stage: cut-off JSON, a wrong type, a missing key, column
    // sizes of 0.5 + 0.4 = 0.9 instead of 1, and a name that a built-in already has.
    const std::vector<Case> cases = {
        {R"({"version": 1, "layouts": [{"name": "Cut", "type": "canv)", "not JSON"},
        {R"({"version": 1, "layouts": {}})", "\"layouts\" is not a list"},
        {R"({"layouts": []})", "no \"version\""},
        {R"({"version": 1, "layouts": [{"name": "Gap", "type": "grid", "rows": [1],
            "columns": [0.5, 0.4], "cells": [[0, 1]]}]})",
         "layout \"Gap\": the sizes of its columns add up to 0.9"},
        {R"({"version": 1, "layouts": [{"name": "Classic", "type": "canvas",
            "zones": [{"x": 0, "y": 0, "width": 1, "height": 1}]}]})",
         "already a layout named \"Classic\""},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const auto file = folder.path() / "layouts.json";
        write(file, c.text);
        std::ostringstream warnings;
        LayoutStore store(file, warnings);
        const std::string said = warnings.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(lines(said), 1u) << said;
        // Nothing from the file may slip in, not even the parts that were read before the error.
        EXPECT_EQ(store.library().layouts().size(), BuiltInLayouts::all().size());
        ASSERT_TRUE(store.damagedFileKeptAt()) << said;
        EXPECT_EQ(contents(*store.damagedFileKeptAt()), c.text);
    }
}

TEST(LayoutStore, AFileFromANewerPaneforgeIsNeitherMovedNorOverwritten) {
    TemporaryFolder folder;
    const auto file = folder.path() / "layouts.json";
    // Apart from its version the file holds little to object to, and a rewrite would drop the
    // unknown key, so the comparison of contents below would notice one.
    const std::string newer = R"({"version": 7, "layouts": [], "somethingNew": true})";
    write(file, newer);
    std::ostringstream warnings;
    LayoutStore store(file, warnings);
    EXPECT_NE(warnings.str().find("newer Paneforge (version 7"), std::string::npos)
        << warnings.str();
    EXPECT_TRUE(store.isFileLeftAlone());
    // A change still applies, in memory.
    ASSERT_TRUE(store.change(addThreeColumns));
    EXPECT_EQ(store.library().layoutFor({kMonitor}, 0).name(), "Three");
    EXPECT_EQ(contents(file), newer);
    EXPECT_FALSE(store.damagedFileKeptAt());
}

TEST(LayoutStore, AFileTooLargeToBeLayoutsIsNotRead) {
    TemporaryFolder folder;
    const auto file = folder.path() / "layouts.json";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string block(1 << 16, ' ');
        // 40 blocks of 65,536 spaces make 2,621,440 bytes. Blanks alone are not JSON either, so
        // the "too large" message shows that the size is judged before the text is parsed.
        for (int i = 0; i < 40; ++i)
            out << block;
    }
    std::ostringstream warnings;
    LayoutStore store(file, warnings);
    EXPECT_NE(warnings.str().find("too large"), std::string::npos) << warnings.str();
    EXPECT_EQ(lines(warnings.str()), 1u);
}

TEST(LayoutStore, AHandEditIsTakenInAndADamagedOneChangesNothing) {
    TemporaryFolder folder;
    const auto file = folder.path() / "layouts.json";
    std::ostringstream warnings;
    LayoutStore store(file, warnings);
    int notified = 0;
    store.observe([&] { ++notified; });
    // With no file on disk there is nothing to take in. The result tells whether the library
    // changed, so it is false here, for an unchanged file and for a damaged one.
    EXPECT_FALSE(store.reloadFromDisk());

    write(file, kValidFile);
    EXPECT_TRUE(store.reloadFromDisk());
    // The observer has run by the time reloadFromDisk returns.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store.library().layoutFor({kMonitor}, 0).name(), "Halves");
    EXPECT_FALSE(store.reloadFromDisk());

    const std::string broken = R"({"version": 1, "layouts": [{"name": "Halves", "type": "can)";
    write(file, broken);
    EXPECT_FALSE(store.reloadFromDisk());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store.library().layoutFor({kMonitor}, 0).name(), "Halves");
    EXPECT_NE(warnings.str().find("the layouts in use stay"), std::string::npos);
    // The stream has collected since the store was opened, so this also shows that the missing
    // file, the good edit and the repeated reload said nothing.
    EXPECT_EQ(lines(warnings.str()), 1u) << warnings.str();
    ASSERT_TRUE(store.damagedFileKeptAt());
    EXPECT_EQ(contents(*store.damagedFileKeptAt()), broken);
}

TEST(LayoutStore, AFailedChangeLeavesTheLayoutsAndTheFileAsTheyWere) {
    TemporaryFolder folder;
    const auto file = folder.path() / "layouts.json";
    write(file, kValidFile);
    std::ostringstream warnings;
    LayoutStore store(file, warnings);
    // A copy, not a reference: it has to stay as it was while the store's own library goes through
    // the failed changes.
    const LayoutLibrary before = store.library();
    // Half done, then refused: none of it stays.
    auto refused = store.change([](LayoutLibrary& library) -> Expected<Done> {
        // The assignment differs from the file's "Halves", so it would show in the comparison with
        // the earlier copy if the store kept it.
        library.assignments().assign({kMonitor}, 0, "Focus");
        return Error{"refused"};
    });
    EXPECT_FALSE(refused);
    EXPECT_EQ(store.library(), before);
    EXPECT_EQ(contents(file), kValidFile);

    // A write that fails (the folder made read-only) keeps the layouts in use as well.
    if (::geteuid() != 0) {
        // Without write permission no entry can be created or renamed in the folder, while the
        // execute bit still lets the file be reached. Root is not held back by these bits, hence
        // the check on the user above.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
        // The change itself succeeds and only the saving fails, so "Three" has to be undone too.
        // EXPECT rather than ASSERT lets the test go on to restore the permissions when this
        // fails.
        EXPECT_FALSE(store.change(addThreeColumns));
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(store.library(), before);
        EXPECT_NE(warnings.str().find("could not save the layouts"), std::string::npos);
    }
}
