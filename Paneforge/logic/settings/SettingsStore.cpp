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
    std::ifstream in(m_file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json document = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        m_warnings << "paneforge: the settings file " << m_file << " is damaged";
        keepAside(true);
        return;
    }
    std::vector<std::string> rejected;
    for (const auto& [key, json] : document.items()) {
        std::optional<SettingsValue> value = fromJson(json);
        const std::optional<SettingKind> kind = SettingsKeys::kindOf(key);
        if (!value || (kind && !hasKind(*value, *kind))) {
            rejected.push_back(key);
            continue;
        }
        m_stored.emplace(key, std::move(*value));
    }
    if (!rejected.empty()) {
        m_warnings << "paneforge: the settings file " << m_file << " holds unusable values for";
        for (const std::string& key : rejected)
            m_warnings << " \"" << key << "\"";
        m_warnings << "; they read as unset";
        keepAside(false);
    }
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
    if (move)
        std::filesystem::rename(m_file, aside, ec);
    else
        std::filesystem::copy_file(m_file, aside, ec);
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
    notify(key);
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
    notify(key);
}

void SettingsStore::registerDefaults(const std::map<std::string, SettingsValue>& defaults) {
    for (const auto& [key, value] : defaults) {
        m_registered.insert_or_assign(key, value);
        if (!m_stored.contains(key))
            notify(key);
    }
}

bool SettingsStore::flagDefaultOn(std::string_view key) {
    if (const SettingsValue* value = find(key))
        if (const bool* b = std::get_if<bool>(value))
            return *b;
    setBool(key, true);
    synchronize();
    return true;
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

    std::error_code ec;
    const std::filesystem::path folder = m_file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail(Error{"cannot create " + folder.string() + ": " + ec.message()});

    std::string pattern = (folder / ("." + m_file.filename().string() + ".XXXXXX")).string();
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
    if (::rename(temporary.c_str(), m_file.c_str()) != 0)
        return failAndRemove(systemError("rename"));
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
