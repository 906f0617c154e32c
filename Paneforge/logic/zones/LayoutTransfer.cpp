// LayoutTransfer: see the header.
#include "logic/zones/LayoutTransfer.h"

namespace LayoutTransfer {

Imported importFile(LayoutStore& store, const std::filesystem::path& file) {
    LayoutImport read = LayoutFiles::readFile(file);
    // The faults are moved out before the outcome is known, so the caller gets them whether some
    // layouts, or none, could be read.
    Imported imported{{}, std::move(read.faults), std::nullopt};
    if (read.layouts.empty()) {
        imported.failure = "no layout of " + file.string() + " could be imported";
        return imported;
    }
    const Expected<Done> changed = store.change([&](LayoutLibrary& library) {
        imported.added = library.addImported(std::move(read.layouts));
        return Expected<Done>(Done{});
    });
    if (!changed) {
        // The names were gathered inside the change, before its result was known. A failed change
        // drops them, so added is never filled beside a failure.
        imported.added.clear();
        imported.failure = "the layouts cannot be saved: " + changed.error().description;
    }
    return imported;
}

Expected<std::size_t> exportFile(const LayoutStore& store, const std::filesystem::path& file,
                                 LayoutFormat format) {
    const std::vector<ZoneLayout> layouts = store.library().userLayouts();
    // Tested before the file is touched, so having nothing to export leaves a file already at that
    // path as it was.
    if (layouts.empty())
        return Error{"there are no layouts of your own to export"};
    if (const Expected<Done> written = LayoutFiles::writeFile(file, format, layouts); !written)
        return written.error();
    return layouts.size();
}

} // namespace LayoutTransfer
