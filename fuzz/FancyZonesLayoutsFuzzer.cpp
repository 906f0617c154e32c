// Fuzzes the importer of FancyZones' custom-layouts.json over arbitrary bytes.
#include "logic/zones/FancyZonesLayouts.h"

#include "ZoneLayoutImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkImport(
        FancyZonesLayouts::read(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
