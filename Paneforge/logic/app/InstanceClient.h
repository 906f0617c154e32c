// InstanceClient: sends one request to the running Paneforge over its single-instance socket and
// reads the answer to its end. Plain sockets: the command line needs no display and no Qt.
#pragma once

#include "logic/app/InstanceRequest.h"
#include "logic/support/Expected.h"

#include <chrono>
#include <string>
#include <vector>

struct InstanceReply {
    // The lines before the last one.
    std::vector<std::string> lines;
    bool ok = false;
    // For a failure: what the running Paneforge said.
    std::string failure;
    // The failure is that what the request named does not exist.
    bool unknown = false;
};

namespace InstanceClient {

// An error when nobody answers on the socket (no Paneforge runs, or it went away before its
// answer was complete) or the answer did not come in time.
Expected<InstanceReply> send(const std::string& socketPath, const InstanceRequest& request,
                             std::chrono::milliseconds timeout);

} // namespace InstanceClient
