// Fuzzes layouts.json and the import front door: any bytes load or are refused whole, and a
// library that loads is written and read back unchanged.
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutJson.h"

#include "ZoneLayoutImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkImport(LayoutFiles::readText(text));
    auto library = LayoutJson::read(text);
    if (!library)
        return 0;
    auto again = LayoutJson::read(LayoutJson::write(library.value()));
    if (!again || !(again.value() == library.value()))
        std::abort();
    return 0;
}
