// MonitorMatch: which remembered monitor each present monitor is. The rules, strongest first:
//   1. the same connector, make, model and serial;
//   2. the same make, model and serial on another connector (the cable moved), only when the
//      serial is given and no other present monitor has the same three;
//   3. the same connector, make and model where one side has no serial (a backend that reads
//      no serial, or an EDID that gives none).
// Two identical monitors without serials are told apart by their connectors, so they never swap.
// A remembered monitor matches at most one present monitor; one that matches none is simply
// absent and keeps what was remembered of it.
#pragma once

#include "logic/zones/MonitorIdentity.h"

#include <optional>
#include <vector>

namespace MonitorMatch {

// For each present monitor, the index of the remembered one it is, or none (a new monitor).
std::vector<std::optional<std::size_t>> match(const std::vector<MonitorIdentity>& remembered,
                                              const std::vector<MonitorIdentity>& present);

} // namespace MonitorMatch
