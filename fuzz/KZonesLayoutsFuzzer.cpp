// Fuzzes the importer of KZones' layout JSON over arbitrary bytes.
#include "logic/zones/KZonesLayouts.h"

#include "ZoneLayoutImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkImport(KZonesLayouts::read(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
