// StoredFile: one per-user JSON file on disk, read with a size bound, written atomically through
// any symbolic link, and a damaged copy kept aside. Knows nothing of what the text means; the
// stores that own the files (settings, layouts) parse and report.
#pragma once

#include "logic/support/Expected.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

class StoredFile {
public:
    // What reading the file at start found.
    struct Contents {
        enum class State { absent, text, notAFile, tooLarge, unreadable };
        State state = State::absent;
        std::string text;
        // Why it could not be read (notAFile, unreadable).
        std::string reason;
        std::uintmax_t size = 0;
    };

    StoredFile(std::filesystem::path file, std::uintmax_t maxSize, std::ostream& warnings);

    const std::filesystem::path& path() const { return m_file; }
    // The file a write replaces: path(), or the end of its chain of symbolic links.
    std::filesystem::path writtenFile() const;
    std::uintmax_t maxSize() const { return m_maxSize; }

    // A write killed between creating and renaming its temporary file leaves it behind.
    void removeAbandonedTemporaryFiles() const;
    Contents readAtStart() const;
    // The text on disk now, or none when the file is gone, no file or too large.
    std::optional<std::string> readNow() const;

    // Begins the warning line about a file that is no file or too large to read ("paneforge: the
    // settings file PATH cannot be read (...)", "... is too large to be settings (N bytes)"), for
    // keepAside() to finish. Returns whether the contents were in one of those two states.
    bool beginUnusableWarning(const Contents& contents, std::string_view fileNoun,
                              std::string_view contentNoun) const;

    // Keeps a damaged file under a new name (moved, or copied when `move` is false or the file is
    // a link), finishing the warning line the caller began: "; it was kept as PATH" followed by
    // `afterMove` when it was moved, or why it could not be kept.
    std::optional<std::filesystem::path> keepAside(bool move, std::string_view afterMove) const;

    // Temporary file beside the link's target, fsync, rename, fsync of the folder. The file gets
    // mode 0600.
    Expected<Done> writeAtomically(const std::string& text) const;

private:
    std::filesystem::path m_file;
    std::uintmax_t m_maxSize;
    std::ostream& m_warnings;
};
