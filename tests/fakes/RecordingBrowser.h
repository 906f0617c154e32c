// RecordingBrowser: remembers every address it was asked to open.
#pragma once

#include "logic/ports/Browser.h"

#include <vector>

class RecordingBrowser : public Browser {
public:
    bool open(const std::string& address) override {
        opened.push_back(address);
        return succeeds;
    }
    std::vector<std::string> opened;
    bool succeeds = true;
};
