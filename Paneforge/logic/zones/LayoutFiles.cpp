// LayoutFiles: one table of formats (name, reader, writer), and the sniffing of a file's shape.
#include "logic/zones/LayoutFiles.h"

#include "logic/settings/StoredFile.h"
#include "logic/zones/FancyZonesLayouts.h"
#include "logic/zones/JsonFields.h"
#include "logic/zones/KZonesLayouts.h"
#include "logic/zones/LayoutJson.h"
#include "logic/zones/TilingShellLayouts.h"

#include <array>
#include <sstream>

namespace {

// Ties each format to its name, reader and writer in one table, which the lookups by name and by
// format both search. An import passes the size limit, then the JSON check, then detect, which
// picks the row whose reader gets the text. An export takes the row's writer and hands the
// finished text to StoredFile.
struct LayoutFormatRow {
    LayoutFormat format;
    std::string_view name;
    LayoutImport (*read)(std::string_view);
    std::string (*write)(const std::vector<ZoneLayout>&);
};

// The lambda is needed because FancyZonesLayouts::write takes three parameters, and a function
// pointer cannot carry their defaults.
const std::array<LayoutFormatRow, 4> kLayoutFormats = {{
    {LayoutFormat::paneforge, "paneforge", LayoutJson::readLayouts, LayoutJson::writeLayouts},
    {LayoutFormat::fancyZones, "fancyzones", FancyZonesLayouts::read,
     [](const std::vector<ZoneLayout>& layouts) { return FancyZonesLayouts::write(layouts); }},
    {LayoutFormat::kZones, "kzones", KZonesLayouts::read, KZonesLayouts::write},
    {LayoutFormat::tilingShell, "tilingshell", TilingShellLayouts::read, TilingShellLayouts::write},
}};

const LayoutFormatRow& formatRow(LayoutFormat format) {
    for (const LayoutFormatRow& entry : kLayoutFormats)
        if (entry.format == format)
            return entry;
    // Keeps the returned reference valid for a value that has no row. A new LayoutFormat needs its
    // row here, or it would be written in the first format.
    return kLayoutFormats.front();
}

} // namespace

namespace LayoutFiles {

std::optional<LayoutFormat> formatNamed(std::string_view name) {
    for (const LayoutFormatRow& entry : kLayoutFormats)
        if (entry.name == name)
            return entry.format;
    return std::nullopt;
}

std::string_view nameOf(LayoutFormat format) {
    return formatRow(format).name;
}

std::optional<LayoutFormat> detect(std::string_view text) {
    // Tested before parsing, since detect can be called without going through readText.
    if (text.size() > JsonFields::kMaxFileSize)
        return std::nullopt;
    auto document = JsonFields::parse(text);
    if (!document)
        return std::nullopt;
    const nlohmann::json& top = document.value();
    // The formats with their own top-level keys are tested first. What remains is told apart by
    // one layout, so these tests must not move below the others.
    if (top.is_object() && top.contains("custom-layouts"))
        return LayoutFormat::fancyZones;
    if (top.is_object() && top.contains("version") && top.contains("layouts"))
        return LayoutFormat::paneforge;
    // The other two formats may be a list of layouts or a single one, and only the first of a list
    // is looked at. An empty list gives no format.
    const nlohmann::json* first = top.is_array() ? (top.empty() ? nullptr : &top.front()) : &top;
    if (first == nullptr || !first->is_object())
        return std::nullopt;
    if (first->contains("tiles"))
        return LayoutFormat::tilingShell;
    if (first->contains("zones"))
        return LayoutFormat::kZones;
    return std::nullopt;
}

LayoutImport readText(std::string_view text) {
    if (auto fault = JsonFields::sizeFault(text))
        return {{}, {*fault}};
    // detect returns none both for broken JSON and for an unknown shape; parsing here first lets
    // the two get different fault lines.
    if (!JsonFields::parse(text))
        return {{}, {"the file: it is not JSON (truncated or damaged)"}};
    const std::optional<LayoutFormat> format = detect(text);
    if (!format)
        return {{},
                {"the file: it is no layout file Paneforge knows (its own, FancyZones' "
                 "custom-layouts.json, KZones' or Tiling Shell's layouts)"}};
    return formatRow(*format).read(text);
}

LayoutImport readFile(const std::filesystem::path& file) {
    // StoredFile wants a stream; its text is dropped here, and the user learns of a failure from
    // the returned state.
    std::ostringstream unused;
    const StoredFile stored(file, JsonFields::kMaxFileSize, unused);
    const StoredFile::Contents contents = stored.readAtStart();
    using State = StoredFile::Contents::State;
    switch (contents.state) {
    case State::absent:
        return {{}, {"the file: there is no file " + file.string()}};
    case State::notAFile:
    case State::unreadable:
        return {{}, {"the file: " + file.string() + " cannot be read (" + contents.reason + ")"}};
    case State::tooLarge:
        // Worded like sizeFault, but built from the reported size, as this state is handled
        // without a text to measure.
        return {{},
                {"the file: it is too large to be layouts (" + std::to_string(contents.size) +
                 " bytes; at most " + std::to_string(JsonFields::kMaxFileSize) + ")"}};
    case State::text:
        break;
    }
    return readText(contents.text);
}

std::string writeText(LayoutFormat format, const std::vector<ZoneLayout>& layouts) {
    return formatRow(format).write(layouts);
}

Expected<Done> writeFile(const std::filesystem::path& file, LayoutFormat format,
                         const std::vector<ZoneLayout>& layouts) {
    // The layouts are turned into text in full before writeAtomically starts, so the file is not
    // touched while they are converted.
    std::ostringstream unused;
    return StoredFile(file, JsonFields::kMaxFileSize, unused)
        .writeAtomically(writeText(format, layouts));
}

} // namespace LayoutFiles
