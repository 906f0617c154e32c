// QtAlerts: informational alerts as modal QMessageBoxes; the message is always plain text.
#pragma once

#include "logic/ports/Alerts.h"

class QtAlerts : public Alerts {
public:
    std::optional<std::size_t> runInformational(const std::string& message,
                                                const std::vector<std::string>& buttons) override;
};
