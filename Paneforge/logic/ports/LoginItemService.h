// LoginItemService: registers or removes the entry that starts Paneforge when the user logs in.
// Reports only whether the change took effect; callers decide what the setting says.
#pragma once

#include "logic/support/Expected.h"

#include <string>

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // Enables or disables the login item named identifier; an error says why it was refused.
    virtual Expected<Done> setEnabled(const std::string& identifier, bool enabled) = 0;
};
