// InstanceRequest: "open-preferences", "place TARGET", "shortcuts".
#include "logic/app/InstanceRequest.h"

#include "logic/app/PlacementCommands.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/ZoneRequest.h"

#include <algorithm>

namespace {
constexpr std::string_view kOpenPreferences = "open-preferences";
constexpr std::string_view kPlace = "place";
constexpr std::string_view kShortcuts = "shortcuts";
constexpr std::string_view kLayouts = "layouts";
constexpr std::string_view kLayout = "layout";
constexpr std::string_view kImportLayouts = "import-layouts";
constexpr std::string_view kExportLayouts = "export-layouts";
constexpr std::string_view kEditLayout = "edit-layout";
constexpr std::string_view kEditLayouts = "edit-layouts";
constexpr std::size_t kMaxArgumentBytes = 4096;

// The rest of a line after "WORD ", when the line starts so; none otherwise.
std::optional<std::string_view> argumentOf(std::string_view line, std::string_view word) {
    if (line.size() <= word.size() + 1 || !line.starts_with(word) || line[word.size()] != ' ')
        return std::nullopt;
    return line.substr(word.size() + 1);
}

// One line of printable text (UTF-8 allowed), of a sensible length.
bool isOneLineOfText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxArgumentBytes &&
           std::none_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}
} // namespace

std::string InstanceRequest::line() const {
    switch (kind) {
    case Kind::openPreferences:
        return std::string(kOpenPreferences);
    case Kind::place:
        return std::string(kPlace) + " " + target;
    case Kind::shortcuts:
        return std::string(kShortcuts);
    case Kind::listLayouts:
        return std::string(kLayouts);
    case Kind::assignLayout:
        return std::string(kLayout) + " " + target;
    case Kind::importLayouts:
        return std::string(kImportLayouts) + " " + target;
    case Kind::exportLayouts:
        return std::string(kExportLayouts) + " " + format + " " + target;
    case Kind::editLayout:
        return std::string(kEditLayout) + " " + monitor + " " + target;
    case Kind::editLayouts:
        return std::string(kEditLayouts);
    }
    return {};
}

std::optional<InstanceRequest> InstanceRequest::parse(std::string_view line) {
    if (line == kOpenPreferences)
        return InstanceRequest{Kind::openPreferences, {}};
    if (line == kShortcuts)
        return InstanceRequest{Kind::shortcuts, {}};
    if (line.starts_with(kPlace) && line.size() > kPlace.size() + 1 && line[kPlace.size()] == ' ') {
        const std::string_view target = line.substr(kPlace.size() + 1);
        // Only a name from the table or a zone's: nothing the sender writes reaches further than
        // a lookup.
        if (PlacementCommands::find(target) != nullptr || ZoneRequest::parse(target))
            return InstanceRequest{Kind::place, std::string(target)};
    }
    if (line == kLayouts)
        return InstanceRequest{Kind::listLayouts, {}};
    if (line == kEditLayouts)
        return InstanceRequest{Kind::editLayouts, {}};
    if (const auto name = argumentOf(line, kLayout); name && isOneLineOfText(*name))
        return InstanceRequest{Kind::assignLayout, std::string(*name)};
    if (const auto path = argumentOf(line, kImportLayouts);
        path && isOneLineOfText(*path) && path->front() == '/')
        return InstanceRequest{Kind::importLayouts, std::string(*path)};
    if (const auto rest = argumentOf(line, kExportLayouts)) {
        const std::size_t space = rest->find(' ');
        const std::string_view format = rest->substr(0, space);
        const std::string_view path =
            space == std::string_view::npos ? std::string_view() : rest->substr(space + 1);
        if (LayoutFiles::formatNamed(format) && isOneLineOfText(path) && path.front() == '/')
            return InstanceRequest{Kind::exportLayouts, std::string(path), std::string(format)};
    }
    if (const auto rest = argumentOf(line, kEditLayout)) {
        const std::size_t space = rest->find(' ');
        const std::string_view connector = rest->substr(0, space);
        const std::string_view name =
            space == std::string_view::npos ? std::string_view() : rest->substr(space + 1);
        if (isOneLineOfText(connector) && isOneLineOfText(name))
            return InstanceRequest{Kind::editLayout, std::string(name), {}, std::string(connector)};
    }
    return std::nullopt;
}
