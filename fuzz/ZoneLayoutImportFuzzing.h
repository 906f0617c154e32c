// What every layout importer must do with any bytes: no crash, one line per fault, and every
// layout it accepts kept exactly through Paneforge's own format.
#pragma once

#include "logic/zones/LayoutImport.h"
#include "logic/zones/LayoutJson.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

inline void checkImport(const LayoutImport& import) {
    for (const std::string& fault : import.faults)
        if (fault.empty() || fault.find('\n') != std::string::npos || fault.size() > 1000)
            std::abort();
    const LayoutImport again = LayoutJson::readLayouts(LayoutJson::writeLayouts(import.layouts));
    if (!again.faults.empty() || again.layouts != import.layouts)
        std::abort();
}
