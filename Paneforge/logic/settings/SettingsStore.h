// SettingsStore: the per-user settings, a stored layer (one JSON file, written atomically) over
// an in-memory registration layer, with per-key observers. Reads are in-memory map lookups: the
// drag path reads two flags on every pointer motion.
#pragma once

#include "logic/settings/SettingsKeys.h"
#include "logic/settings/StoredFile.h"
#include "logic/support/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

using SettingsData = std::vector<std::uint8_t>;
using SettingsValue = std::variant<bool, std::int64_t, std::string, SettingsData>;

class SettingsStore {
public:
    using ObserverId = std::uint64_t;

    // Loads the file if it exists. A file that cannot be used is kept aside under a new name and
    // reported on `warnings`; the store then starts from what could be read (nothing, if the file
    // did not parse). A file Paneforge may not read is not damaged: it is reported, left as it
    // is and never written; the settings then live in memory only.
    explicit SettingsStore(std::filesystem::path file, std::ostream& warnings);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME (default ~/.config) / com.brightfen.Paneforge / settings.json
    static std::filesystem::path defaultFile();

    bool boolForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<std::int64_t> integerForKey(std::string_view key) const;
    std::optional<SettingsData> dataForKey(std::string_view key) const;
    std::optional<SettingsValue> valueForKey(std::string_view key) const;

    void setBool(std::string_view key, bool value);
    void setString(std::string_view key, std::string value);
    void setInteger(std::string_view key, std::int64_t value);
    void setData(std::string_view key, SettingsData value);
    void setValue(std::string_view key, SettingsValue value);
    // Removes the stored value; a registered value applies again.
    void removeObject(std::string_view key);

    // Merged into the registration layer; never written to disk.
    void registerDefaults(const std::map<std::string, SettingsValue>& defaults);

    // Writes the stored layer to disk now (temporary file, fsync, rename). When settings.json is
    // a symbolic link, the file it points to is replaced and the link stays.
    Expected<Done> synchronize();
    // Whether a change was made since the last write (a value written without a flush).
    bool hasPendingChanges() const { return !m_changedSinceWrite.empty(); }
    // Writes only when there is something to write: at quit, on a termination signal, before
    // a relaunch.
    Expected<Done> synchronizeIfPending();

    // Takes in the file as it is on disk now, when it differs from what the store last read or
    // wrote (an edit by hand). Changed values notify their observers; values changed here but
    // not written yet keep their new value. A damaged file is kept aside and changes nothing.
    // Returns whether anything changed.
    bool reloadFromDisk();

    // The rule of the flags that are on until turned off: a stored Boolean is returned as it is;
    // anything else (absent, another kind) is replaced by a stored, flushed true.
    bool flagDefaultOn(std::string_view key);
    // The same rule for flags read together (the preferences pane reads three): the ones it has
    // to store are flushed in one write, not one each, as each write waits for two fsyncs.
    std::vector<bool> flagsDefaultOn(std::initializer_list<SettingKey> keys);

    // Runs after every change of the key's effective value (set, remove, registration).
    ObserverId observe(std::string_view key, std::function<void()> observer);
    void removeObserver(ObserverId id);

    const std::filesystem::path& file() const { return m_file.path(); }
    // The file a write replaces: file(), or the end of its chain of symbolic links.
    std::filesystem::path writtenFile() const { return m_file.writtenFile(); }
    // Whether the file existed but could not be read at start (then it is never written).
    bool isFileUnreadable() const { return m_unreadable; }
    // Where a damaged file was kept at load, if one was.
    const std::optional<std::filesystem::path>& damagedFileKeptAt() const { return m_keptAside; }

    // Typed-key conveniences, so call sites name keys from the one table.
    bool boolForKey(const SettingKey& key) const { return boolForKey(key.name); }
    std::optional<std::string> stringForKey(const SettingKey& key) const {
        return stringForKey(key.name);
    }
    void setBool(const SettingKey& key, bool value) { setBool(key.name, value); }
    void setString(const SettingKey& key, std::string value) {
        setString(key.name, std::move(value));
    }
    void setInteger(const SettingKey& key, std::int64_t value) { setInteger(key.name, value); }
    bool flagDefaultOn(const SettingKey& key) { return flagDefaultOn(key.name); }

private:
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    using ValueMap =
        std::unordered_map<std::string, SettingsValue, TransparentHash, std::equal_to<>>;

    const SettingsValue* find(std::string_view key) const;
    // A stored Boolean as it is; anything else replaced by a stored true, not flushed yet.
    bool flagOrStoredTrue(std::string_view key, bool& stored);
    void load();
    // The values of the file's text, or none when it is damaged (reported, kept aside).
    std::optional<ValueMap> parse(const std::string& text, bool atStart);
    void keepAside(bool move);
    void notify(std::string_view key);
    void changed(std::string_view key);

    std::ostream& m_warnings;
    StoredFile m_file;
    ValueMap m_stored;
    ValueMap m_registered;
    std::multimap<std::string, std::pair<ObserverId, std::function<void()>>, std::less<>>
        m_observers;
    ObserverId m_nextObserverId = 1;
    std::optional<std::filesystem::path> m_keptAside;
    // Keys set or removed since the last write.
    std::set<std::string, std::less<>> m_changedSinceWrite;
    // The file's text as last read or written: a change on disk to anything else is an edit.
    std::optional<std::string> m_diskText;
    bool m_unreadable = false;
    bool m_unreadableReported = false;
};
