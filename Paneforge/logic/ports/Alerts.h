// Alerts: informational alerts the caller waits for; it learns which button was pressed, nothing
// more.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Alerts {
public:
    virtual ~Alerts() = default;
    // Runs an informational alert with the buttons in the given order until one is pressed and
    // returns its index; none when the alert went away without a button (the desktop closed it,
    // or Paneforge is quitting).
    virtual std::optional<std::size_t>
    runInformational(const std::string& message, const std::vector<std::string>& buttons) = 0;
};
