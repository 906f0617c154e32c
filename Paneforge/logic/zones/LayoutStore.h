// LayoutStore: the layout library kept in layouts.json beside settings.json, written the way the
// settings are (atomically, through a symbolic link, a damaged file kept aside) and taking in
// hand edits. A file that cannot be used changes nothing and is reported in one line; a file
// from a newer Paneforge is used for nothing and never overwritten.
#pragma once

#include "logic/settings/StoredFile.h"
#include "logic/support/Expected.h"
#include "logic/zones/LayoutLibrary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <vector>

class LayoutStore {
public:
    using ObserverId = std::uint64_t;

    LayoutStore(std::filesystem::path file, std::ostream& warnings);
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;

    // layouts.json in the folder of the settings file.
    static std::filesystem::path defaultFile();

    const LayoutLibrary& library() const { return m_library; }
    // Applies the change to a copy of the library and writes it; the library in use becomes the
    // copy only when both succeed, so a failed change (a refused import, a full disk) leaves
    // everything as it was. Observers run after a change that took.
    Expected<Done> change(const std::function<Expected<Done>(LayoutLibrary&)>& edit);

    // Takes in the file as it is on disk now when it differs from what was last read or written.
    // Returns whether the library changed.
    bool reloadFromDisk();

    ObserverId observe(std::function<void()> observer);
    void removeObserver(ObserverId id);

    const std::filesystem::path& file() const { return m_file.path(); }
    std::filesystem::path writtenFile() const { return m_file.writtenFile(); }
    // Whether the file is left alone (unreadable, or from a newer Paneforge): changes stay in
    // memory.
    bool isFileLeftAlone() const { return m_leftAlone; }
    const std::optional<std::filesystem::path>& damagedFileKeptAt() const { return m_keptAside; }

private:
    void load();
    void notify();

    std::ostream& m_warnings;
    StoredFile m_file;
    LayoutLibrary m_library;
    std::optional<std::string> m_diskText;
    std::optional<std::filesystem::path> m_keptAside;
    bool m_leftAlone = false;
    std::vector<std::pair<ObserverId, std::function<void()>>> m_observers;
    ObserverId m_nextObserverId = 1;
};
