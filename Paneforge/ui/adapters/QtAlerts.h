// QtAlerts: informational alerts as QMessageBoxes that wait for an answer without holding
// Paneforge's other windows; the message is always plain text.
#pragma once

#include "logic/ports/Alerts.h"

class QtAlerts : public Alerts {
public:
    std::optional<std::size_t> runInformational(const std::string& message,
                                                const std::vector<std::string>& buttons) override;
};
