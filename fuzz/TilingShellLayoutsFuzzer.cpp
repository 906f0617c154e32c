// Fuzzes the importer of Tiling Shell's layout JSON over arbitrary bytes.
#include "logic/zones/TilingShellLayouts.h"

#include "ZoneLayoutImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkImport(
        TilingShellLayouts::read(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
