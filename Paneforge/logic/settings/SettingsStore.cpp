// SettingsStore: JSON file I/O and the two-layer read rule. Data values are stored as
// {"base64": "..."} so the file stays readable text.
#include "logic/settings/SettingsStore.h"

#include "logic/support/Base64.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ostream>

namespace {

// Far beyond anything Paneforge writes; a larger file is damage, not settings.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::optional<SettingsValue> fromJson(const nlohmann::json& value) {
    if (value.is_boolean())
        return SettingsValue(value.get<bool>());
    if (value.is_number_integer())
        return SettingsValue(value.get<std::int64_t>());
    if (value.is_string())
        return SettingsValue(value.get<std::string>());
    if (value.is_object() && value.size() == 1 && value.contains("base64") &&
        value["base64"].is_string()) {
        if (auto bytes = Base64::decode(value["base64"].get<std::string>()))
            return SettingsValue(std::move(*bytes));
    }
    return std::nullopt;
}

nlohmann::json toJson(const SettingsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, SettingsData>)
                return nlohmann::json{{"base64", Base64::encode(v)}};
            else
                return nlohmann::json(v);
        },
        value);
}

bool hasKind(const SettingsValue& value, SettingKind kind) {
    switch (kind) {
    case SettingKind::boolean:
        return std::holds_alternative<bool>(value);
    case SettingKind::integer:
        return std::holds_alternative<std::int64_t>(value);
    case SettingKind::string:
        return std::holds_alternative<std::string>(value);
    case SettingKind::data:
        return std::holds_alternative<SettingsData>(value);
    }
    return false;
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path file, std::ostream& warnings)
    : m_warnings(warnings)
    , m_file(std::move(file), kMaxFileSize, warnings) {
    load();
}

std::filesystem::path SettingsStore::defaultFile() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".config";
    else
        base = "/tmp";
    return base / "com.brightfen.Paneforge" / "settings.json";
}

void SettingsStore::load() {
    m_file.removeAbandonedTemporaryFiles();
    const StoredFile::Contents contents = m_file.readAtStart();
    using State = StoredFile::Contents::State;
    if (m_file.beginUnusableWarning(contents, "settings file", "settings")) {
        keepAside(true);
        return;
    }
    if (contents.state == State::unreadable) {
        // Not readable is not damaged: the file may be fine for its owner (a sudo mistake, a
        // mount). Said once; the file is neither moved nor ever written.
        m_unreadable = true;
        m_warnings << "paneforge: the settings file " << file() << " cannot be read ("
                   << contents.reason
                   << "); Paneforge starts with its defaults, keeps changes in memory only and "
                      "leaves the file as it is"
                   << std::endl;
        return;
    }
    if (contents.state != State::text)
        return;
    m_diskText = contents.text;
    if (auto values = parse(contents.text, true))
        m_stored = std::move(*values);
}

std::optional<SettingsStore::ValueMap> SettingsStore::parse(const std::string& text, bool atStart) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        m_warnings << "paneforge: the settings file " << file() << " is damaged";
        if (atStart) {
            keepAside(true);
        } else {
            // Edited while Paneforge runs: the settings in use stay; the file is copied aside
            // before the next write replaces it.
            m_warnings << "; the settings in use stay";
            keepAside(false);
        }
        return std::nullopt;
    }
    ValueMap values;
    std::vector<std::string> rejected;
    for (const auto& [key, json] : document.items()) {
        std::optional<SettingsValue> value = fromJson(json);
        const std::optional<SettingKind> kind = SettingsKeys::kindOf(key);
        if (!value || (kind && !hasKind(*value, *kind))) {
            rejected.push_back(key);
            continue;
        }
        values.emplace(key, std::move(*value));
    }
    if (!rejected.empty()) {
        m_warnings << "paneforge: the settings file " << file() << " holds unusable values for";
        for (const std::string& key : rejected)
            m_warnings << " \"" << key << "\"";
        m_warnings << "; they read as unset";
        keepAside(false);
    }
    return values;
}

bool SettingsStore::reloadFromDisk() {
    if (m_unreadable)
        return false;
    // Gone, or replaced by something that is no file: nothing to take in. The next write makes
    // it again.
    const std::optional<std::string> onDisk = m_file.readNow();
    if (!onDisk)
        return false;
    const std::string& text = *onDisk;
    if (m_diskText == text)
        return false;
    m_diskText = text;
    auto values = parse(text, false);
    if (!values)
        return false;
    // Values changed here and not written yet are newer than the edit.
    for (const std::string& key : m_changedSinceWrite) {
        values->erase(key);
        if (auto it = m_stored.find(key); it != m_stored.end())
            values->emplace(key, it->second);
    }
    std::set<std::string> differing;
    for (const auto& [key, value] : *values) {
        auto it = m_stored.find(key);
        if (it == m_stored.end() || it->second != value)
            differing.insert(key);
    }
    for (const auto& [key, value] : m_stored)
        if (!values->contains(key))
            differing.insert(key);
    m_stored = std::move(*values);
    for (const std::string& key : differing)
        notify(key);
    return !differing.empty();
}

void SettingsStore::keepAside(bool move) {
    if (auto aside = m_file.keepAside(move, " and settings start empty"))
        m_keptAside = std::move(*aside);
}

const SettingsValue* SettingsStore::find(std::string_view key) const {
    if (auto it = m_stored.find(key); it != m_stored.end())
        return &it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return &it->second;
    return nullptr;
}

bool SettingsStore::boolForKey(std::string_view key) const {
    const SettingsValue* value = find(key);
    if (value == nullptr)
        return false;
    if (const bool* b = std::get_if<bool>(value))
        return *b;
    if (const std::int64_t* i = std::get_if<std::int64_t>(value))
        return *i != 0;
    return false;
}

std::optional<std::string> SettingsStore::stringForKey(std::string_view key) const {
    const SettingsValue* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (const std::string* s = std::get_if<std::string>(value))
        return *s;
    return std::nullopt;
}

std::optional<std::int64_t> SettingsStore::integerForKey(std::string_view key) const {
    const SettingsValue* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (const std::int64_t* i = std::get_if<std::int64_t>(value))
        return *i;
    return std::nullopt;
}

std::optional<SettingsData> SettingsStore::dataForKey(std::string_view key) const {
    const SettingsValue* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    if (const SettingsData* d = std::get_if<SettingsData>(value))
        return *d;
    return std::nullopt;
}

std::optional<SettingsValue> SettingsStore::valueForKey(std::string_view key) const {
    const SettingsValue* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

void SettingsStore::setValue(std::string_view key, SettingsValue value) {
    auto it = m_stored.find(key);
    if (it == m_stored.end())
        m_stored.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    changed(key);
}

void SettingsStore::setBool(std::string_view key, bool value) {
    setValue(key, value);
}
void SettingsStore::setString(std::string_view key, std::string value) {
    setValue(key, std::move(value));
}
void SettingsStore::setInteger(std::string_view key, std::int64_t value) {
    setValue(key, value);
}
void SettingsStore::setData(std::string_view key, SettingsData value) {
    setValue(key, std::move(value));
}

void SettingsStore::removeObject(std::string_view key) {
    auto it = m_stored.find(key);
    if (it == m_stored.end())
        return;
    m_stored.erase(it);
    changed(key);
}

void SettingsStore::changed(std::string_view key) {
    if (!m_changedSinceWrite.contains(key))
        m_changedSinceWrite.emplace(key);
    notify(key);
}

Expected<Done> SettingsStore::synchronizeIfPending() {
    if (!hasPendingChanges())
        return Done{};
    return synchronize();
}

void SettingsStore::registerDefaults(const std::map<std::string, SettingsValue>& defaults) {
    for (const auto& [key, value] : defaults) {
        m_registered.insert_or_assign(key, value);
        if (!m_stored.contains(key))
            notify(key);
    }
}

bool SettingsStore::flagOrStoredTrue(std::string_view key, bool& stored) {
    if (const SettingsValue* value = find(key))
        if (const bool* b = std::get_if<bool>(value))
            return *b;
    setBool(key, true);
    stored = true;
    return true;
}

bool SettingsStore::flagDefaultOn(std::string_view key) {
    bool stored = false;
    const bool flag = flagOrStoredTrue(key, stored);
    if (stored)
        synchronize();
    return flag;
}

std::vector<bool> SettingsStore::flagsDefaultOn(std::initializer_list<SettingKey> keys) {
    std::vector<bool> flags;
    bool stored = false;
    for (const SettingKey& key : keys)
        flags.push_back(flagOrStoredTrue(key.name, stored));
    if (stored)
        synchronize();
    return flags;
}

Expected<Done> SettingsStore::synchronize() {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : m_stored)
        document[key] = toJson(value);
    const std::string text = document.dump(2) + "\n";

    auto fail = [this](Error error) -> Expected<Done> {
        m_warnings << "paneforge: could not save the settings to " << file() << ": "
                   << error.description << std::endl;
        return error;
    };
    if (m_unreadable) {
        Error error{"the file could not be read at start, so it is left as it is"};
        if (!std::exchange(m_unreadableReported, true))
            return fail(error);
        return error;
    }

    if (auto written = m_file.writeAtomically(text); !written)
        return fail(written.error());
    m_diskText = text;
    m_changedSinceWrite.clear();
    return Done{};
}

SettingsStore::ObserverId SettingsStore::observe(std::string_view key,
                                                 std::function<void()> observer) {
    const ObserverId id = m_nextObserverId++;
    m_observers.emplace(std::string(key), std::make_pair(id, std::move(observer)));
    return id;
}

void SettingsStore::removeObserver(ObserverId id) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (it->second.first == id) {
            m_observers.erase(it);
            return;
        }
    }
}

void SettingsStore::notify(std::string_view key) {
    // Copied first: an observer may add or remove observers while it runs.
    std::vector<std::function<void()>> observers;
    auto [first, last] = m_observers.equal_range(key);
    for (auto it = first; it != last; ++it)
        observers.push_back(it->second.second);
    for (const auto& observer : observers)
        observer();
}
