// Fuzzes the settings file loader: any bytes on disk must load (or be kept aside) without a crash,
// and whatever loads must save and load again to the same values.
#include "logic/settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pf-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = scratchFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "settings.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ostringstream warnings;
    SettingsStore first(file, warnings);
    std::vector<std::pair<std::string, std::optional<SettingsValue>>> seen;
    for (const SettingKey& key : SettingsKeys::kFixedKeys)
        seen.emplace_back(std::string(key.name), first.valueForKey(key.name));
    seen.emplace_back("left", first.valueForKey("left"));
    if (!first.synchronize())
        std::abort();
    SettingsStore second(file, warnings);
    for (const auto& [key, value] : seen)
        if (second.valueForKey(key) != value)
            std::abort();
    return 0;
}
