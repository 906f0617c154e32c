// SettingsStore: JSON file I/O and the two-layer read rule. Data values are stored as
// {"base64": "..."} so the file stays readable text.
#include "logic/settings/SettingsStore.h"

#include "logic/support/Base64.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

// Owns a file descriptor for the duration of a write.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Error systemError(const std::string& what) {
    return Error{what + ": " + std::strerror(errno)};
}

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

SettingsStore::SettingsStore(std::filesystem::path file, std::ostream& warnings)
    : m_file(std::move(file))
    , m_warnings(warnings) {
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

void SettingsStore::removeAbandonedTemporaryFiles() {
    // A write killed between creating and renaming its temporary file leaves it behind.
    std::error_code ec;
    const std::string prefix = "." + m_file.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(m_file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            std::filesystem::remove(entry.path(), ec);
    }
}

std::filesystem::path SettingsStore::writtenFile() const {
    // Followed by hand, link by link: the target may not exist yet (a link into a fresh
    // dotfiles checkout), which std::filesystem::canonical refuses.
    std::filesystem::path path = m_file;
    std::error_code ec;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(path, ec); ++depth) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.lexically_normal();
}

void SettingsStore::load() {
    removeAbandonedTemporaryFiles();
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec))
        return;
    const auto size = std::filesystem::file_size(m_file, ec);
    if (ec) {
        // Not a regular file (a folder, say): its size is no size at all.
        m_warnings << "paneforge: the settings file " << m_file << " cannot be read ("
                   << ec.message() << ")";
        keepAside(true);
        return;
    }
    if (size > kMaxFileSize) {
        m_warnings << "paneforge: the settings file " << m_file << " is too large to be settings ("
                   << size << " bytes)";
        keepAside(true);
        return;
    }
    // Not readable is not damaged: the file may be fine for its owner (a sudo mistake, a
    // mount). Said once; the file is neither moved nor ever written.
    const FileDescriptor fd(::open(m_file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        m_unreadable = true;
        m_warnings << "paneforge: the settings file " << m_file << " cannot be read ("
                   << std::strerror(errno)
                   << "); Paneforge starts with its defaults, keeps changes in memory only and "
                      "leaves the file as it is"
                   << std::endl;
        return;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileSize)
            break;
    }
    m_diskText = text;
    if (auto values = parse(text, true))
        m_stored = std::move(*values);
}

std::optional<SettingsStore::ValueMap> SettingsStore::parse(const std::string& text, bool atStart) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        m_warnings << "paneforge: the settings file " << m_file << " is damaged";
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
        m_warnings << "paneforge: the settings file " << m_file << " holds unusable values for";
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
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_file, ec);
    // Gone, or replaced by something that is no file: nothing to take in. The next write makes
    // it again.
    if (ec || size > kMaxFileSize)
        return false;
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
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

// A damaged file is never overwritten without a copy: the user may want what was in it.
void SettingsStore::keepAside(bool move) {
    std::filesystem::path aside = m_file;
    aside += ".damaged-" + timestamp();
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = m_file;
        aside += ".damaged-" + timestamp() + "-" + std::to_string(n);
    }
    // A link is left in place (its target is what gets replaced at the next write), so the
    // damaged text is copied rather than moved.
    if (move && !std::filesystem::is_symlink(m_file, ec))
        std::filesystem::rename(m_file, aside, ec);
    else
        std::filesystem::copy_file(writtenFile(), aside, ec);
    if (ec) {
        m_warnings << "; it could not be kept aside (" << ec.message() << ")" << std::endl;
        return;
    }
    m_keptAside = aside;
    m_warnings << "; it was kept as " << aside << (move ? " and settings start empty" : "")
               << std::endl;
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
        m_warnings << "paneforge: could not save the settings to " << m_file << ": "
                   << error.description << std::endl;
        return error;
    };
    if (m_unreadable) {
        Error error{"the file could not be read at start, so it is left as it is"};
        if (!std::exchange(m_unreadableReported, true))
            return fail(error);
        return error;
    }

    std::error_code ec;
    // Through a symbolic link to the file it names: replacing the link by a file would cut a
    // dotfiles repository off its settings. The temporary file lives beside the target, so the
    // rename stays within one file system.
    const std::filesystem::path target = writtenFile();
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail(Error{"cannot create " + folder.string() + ": " + ec.message()});

    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0)
        return fail(systemError("cannot create a temporary file in " + folder.string()));
    const std::string temporary = pattern;
    auto failAndRemove = [&](Error error) {
        ::unlink(temporary.c_str());
        return fail(std::move(error));
    };
    if (::fchmod(fd.get(), 0600) != 0)
        return failAndRemove(systemError("chmod"));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failAndRemove(systemError("write"));
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return failAndRemove(systemError("fsync"));
    if (::close(fd.release()) != 0)
        return failAndRemove(systemError("close"));
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return failAndRemove(systemError("rename"));
    m_diskText = text;
    m_changedSinceWrite.clear();
    // The rename itself must reach the disk, or a crash can bring the old file back.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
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
