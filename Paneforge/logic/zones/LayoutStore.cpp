// LayoutStore: the layout file's load, reload and write around the shared StoredFile.
#include "logic/zones/LayoutStore.h"

#include "logic/settings/SettingsStore.h"
#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutJson.h"

#include <ostream>

namespace {
// Keeps a library in memory in step with one file. load() runs once, from the constructor, and
// leaves the built-in layouts in place when the file gives none. Afterwards change() and
// reloadFromDisk() replace the library, and both notify the observers last, once m_library is new.
// m_diskText remembers the text last read or written, so the store's own writes are not taken for
// hand edits. m_leftAlone, once set at load, stops reloads and writes for the life of the store.
constexpr std::string_view kStartsWithBuiltIns = " and layouts start with the built-in ones";

// Looks at the version alone, since LayoutJson::read() has already refused the text. With kVersion
// at 1, a version of 2 is newer; text that does not parse or has no integer version counts as not
// newer.
bool isFromNewerVersion(std::string_view text) {
    auto document = JsonFields::parse(text);
    if (!document)
        return false;
    auto version = JsonFields::integer(document.value(), "version");
    return version && version.value() > LayoutJson::kVersion;
}
} // namespace

LayoutStore::LayoutStore(std::filesystem::path file, std::ostream& warnings)
    : m_warnings(warnings)
    , m_file(std::move(file), JsonFields::kMaxFileSize, warnings) {
    load();
}

std::filesystem::path LayoutStore::defaultFile() {
    return SettingsStore::defaultFile().parent_path() / "layouts.json";
}

void LayoutStore::load() {
    m_file.removeAbandonedTemporaryFiles();
    const StoredFile::Contents contents = m_file.readAtStart();
    using State = StoredFile::Contents::State;
    if (m_file.beginUnusableWarning(contents, "layout file", "layouts")) {
        m_keptAside = m_file.keepAside(true, kStartsWithBuiltIns);
        return;
    }
    if (contents.state == State::unreadable) {
        m_leftAlone = true;
        m_warnings << "paneforge: the layout file " << file() << " cannot be read ("
                   << contents.reason
                   << "); the built-in layouts apply, changes stay in memory and the file is "
                      "left as it is"
                   << std::endl;
        return;
    }
    if (contents.state != State::text)
        return;
    // Set before the parsing, so a text that fails to load is not tried and reported again by
    // reloadFromDisk() until it changes.
    m_diskText = contents.text;
    auto library = LayoutJson::read(contents.text);
    if (library) {
        m_library = std::move(library.value());
        return;
    }
    m_warnings << "paneforge: the layout file " << file()
               << " was not loaded: " << library.error().description;
    if (isFromNewerVersion(contents.text)) {
        // Moving it aside would lose the newer Paneforge's layouts at our next write.
        m_leftAlone = true;
        m_warnings << "; the built-in layouts apply and the file is left as it is" << std::endl;
        return;
    }
    m_keptAside = m_file.keepAside(true, kStartsWithBuiltIns);
}

bool LayoutStore::reloadFromDisk() {
    if (m_leftAlone)
        return false;
    const std::optional<std::string> text = m_file.readNow();
    if (!text || text == m_diskText)
        return false;
    m_diskText = text;
    auto library = LayoutJson::read(*text);
    if (!library) {
        // Edited while Paneforge runs: the layouts in use stay; the file is copied aside before
        // the next write replaces it.
        m_warnings << "paneforge: the layout file " << file()
                   << " was not loaded: " << library.error().description
                   << "; the layouts in use stay";
        if (auto aside = m_file.keepAside(false, {}))
            m_keptAside = std::move(*aside);
        return false;
    }
    // An edit that alters only the text, such as its spacing, yields an equal library and wakes no
    // observer.
    if (library.value() == m_library)
        return false;
    m_library = std::move(library.value());
    notify();
    return true;
}

Expected<Done> LayoutStore::change(const std::function<Expected<Done>(LayoutLibrary&)>& edit) {
    // The edit may fail halfway: only this copy is then changed, and it is dropped.
    LayoutLibrary changed = m_library;
    if (auto edited = edit(changed); !edited)
        return edited;
    if (!m_leftAlone) {
        const std::string text = LayoutJson::write(changed);
        if (auto written = m_file.writeAtomically(text); !written) {
            m_warnings << "paneforge: could not save the layouts to " << file() << ": "
                       << written.error().description << std::endl;
            return written;
        }
        m_diskText = text;
    }
    // Reached only when the write succeeded or the file is left alone, so a failed save leaves the
    // old library in use.
    m_library = std::move(changed);
    notify();
    return Done{};
}

LayoutStore::ObserverId LayoutStore::observe(std::function<void()> observer) {
    const ObserverId id = m_nextObserverId++;
    m_observers.emplace_back(id, std::move(observer));
    return id;
}

// An unknown id is ignored. During notify() a removal counts from the next round on: the copied
// list still calls an observer whose turn is to come.
void LayoutStore::removeObserver(ObserverId id) {
    std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void LayoutStore::notify() {
    // Copied first: an observer may add or remove observers while it runs.
    const auto observers = m_observers;
    for (const auto& [id, observer] : observers)
        observer();
}
