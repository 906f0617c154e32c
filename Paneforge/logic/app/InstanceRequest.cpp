// InstanceRequest: "open-preferences", "place TARGET", "shortcuts".
#include "logic/app/InstanceRequest.h"

#include "logic/app/PlacementCommands.h"
#include "logic/zones/ZoneRequest.h"

namespace {
constexpr std::string_view kOpenPreferences = "open-preferences";
constexpr std::string_view kPlace = "place";
constexpr std::string_view kShortcuts = "shortcuts";
} // namespace

std::string InstanceRequest::line() const {
    switch (kind) {
    case Kind::openPreferences:
        return std::string(kOpenPreferences);
    case Kind::place:
        return std::string(kPlace) + " " + target;
    case Kind::shortcuts:
        return std::string(kShortcuts);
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
    return std::nullopt;
}
