// LayoutListReader: faults for the whole file start with "the file:", the others with the
// layout's name or place.
#include "logic/zones/LayoutListReader.h"

#include "logic/zones/JsonFields.h"
#include "logic/zones/LayoutLibrary.h"

namespace LayoutListReader {

// Turns the text of a layout file into layouts and fault lines. Size, JSON and the place of the
// list are checked in that order, and a failure there ends the reading with one fault and no
// layouts. After that each item stands alone: its name is read and cleaned, then `readLayout`
// builds the layout. The two callbacks and `nameField` hold what differs between formats.
LayoutImport read(std::string_view text, std::string_view nameField, const FindList& findList,
                  const ReadLayout& readLayout) {
    LayoutImport result;
    if (auto fault = JsonFields::sizeFault(text)) {
        result.faults.push_back(*fault);
        return result;
    }
    auto document = JsonFields::parse(text);
    if (!document) {
        result.faults.push_back("the file: " + document.error().description);
        return result;
    }
    auto list = findList(document.value());
    if (!list) {
        result.faults.push_back("the file: " + list.error().description);
        return result;
    }
    std::size_t index = 0;
    // `list` holds a pointer, so the `document` it was found in has to live until the loop ends.
    for (const nlohmann::json& item : *list.value()) {
        const std::string label = JsonFields::layoutLabel(item, nameField, index++);
        // Only sound layouts count towards the limit. The test precedes the reading, so a file
        // with exactly 1000 ends without this fault.
        if (result.layouts.size() >= LayoutLibrary::kMaxUserLayouts) {
            result.faults.push_back(label + " and the rest: more than " +
                                    std::to_string(LayoutLibrary::kMaxUserLayouts) +
                                    " layouts in one file");
            break;
        }
        auto name = JsonFields::text(item, nameField);
        std::string clean = name ? JsonFields::cleanName(name.value()) : std::string();
        Expected<ZoneLayout> layout = !name ? Expected<ZoneLayout>(name.error())
                                      : clean.empty()
                                          ? Expected<ZoneLayout>(Error{"its name is empty"})
                                          : readLayout(std::move(clean), item);
        if (layout)
            result.layouts.push_back(std::move(layout.value()));
        else
            result.faults.push_back(label + ": " + layout.error().description);
    }
    return result;
}

} // namespace LayoutListReader
