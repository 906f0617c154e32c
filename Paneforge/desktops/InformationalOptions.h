// InformationalOptions: what the command line asks that needs no Paneforge of its own: --help,
// --version and --install-gnome-extension work without a display, before Qt is started; --place
// and --shortcuts ask the Paneforge that runs on this display, over its socket.
#pragma once

#include "logic/app/InstanceRequest.h"

#include <optional>
#include <string>
#include <vector>

class InformationalOptions {
public:
    // The exit status when the command line was answered here; none when Paneforge is to start.
    static std::optional<int> answer(int argc, char** argv);
    // Once Qt has taken its own options (-platform, -display, ...): refuses what is left that
    // Paneforge does not know, with exit status 2.
    static std::optional<int> refuseUnknown();
    // What a start asks of the Paneforge that runs already, or does itself once it has become
    // the one: its preferences, or the layout manager for --edit-layouts.
    static InstanceRequest::Kind startRequest(const std::vector<std::string>& arguments);
    static InstanceRequest::Kind startRequest(int argc, char** argv);
};
