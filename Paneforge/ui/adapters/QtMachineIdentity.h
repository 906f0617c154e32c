// QtMachineIdentity: an identifier of this machine that is specific to Paneforge, derived from
// /etc/machine-id by a keyed hash; the raw machine id never leaves this class.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace QtMachineIdentity {

// HMAC-SHA256 keyed with the 128-bit machine id over Paneforge's own 128-bit application id,
// truncated to 128 bits and marked as a version 4 UUID (the derivation of systemd's
// sd_id128_get_machine_app_specific), in upper-case 8-4-4-4-12 form. None when the file is
// missing or does not hold a machine id.
std::optional<std::string>
applicationSpecificId(const std::filesystem::path& machineIdFile = "/etc/machine-id");

} // namespace QtMachineIdentity
