// Browser: opens an address in the user's default browser; never opens anything else.
#pragma once

#include <string>

class Browser {
public:
    virtual ~Browser() = default;
    // False when the desktop could not hand the address to a browser.
    virtual bool open(const std::string& address) = 0;
};
