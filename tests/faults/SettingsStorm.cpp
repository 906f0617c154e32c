// paneforge_settings_storm FILE: writes and flushes settings as fast as it can, printing the
// counter of every flush that completed, so a test can kill it at any moment and check the file.
#include "logic/settings/SettingsStore.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SETTINGS-FILE\n", argv[0]);
        return 2;
    }
    SettingsStore store(argv[1], std::cerr);
    const std::int64_t start = store.integerForKey("stormCounter").value_or(0);
    for (std::int64_t counter = start + 1;; ++counter) {
        store.setInteger("stormCounter", counter);
        store.setString(SettingsKeys::ignoreVersion, "v" + std::to_string(counter));
        store.setData("left", SettingsData(static_cast<std::size_t>(counter % 64), 0x5a));
        if (!store.synchronize())
            return 1;
        std::printf("%lld\n", static_cast<long long>(counter));
        std::fflush(stdout);
    }
}
