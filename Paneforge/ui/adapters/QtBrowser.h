// QtBrowser: opens web addresses in the default browser (xdg-open through Qt); refuses any other
// kind of address.
#pragma once

#include "logic/ports/Browser.h"

class QtBrowser : public Browser {
public:
    bool open(const std::string& address) override;
};
