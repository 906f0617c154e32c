// MonitorIdentity: what tells one monitor from another across unplugging, sleep and restarts:
// the connector it is on and, where the display server gives them, the make, model and serial
// from its EDID. Never its index, which changes with the order monitors come up in.
#pragma once

#include <string>

struct MonitorIdentity {
    std::string connector;
    std::string make;
    std::string model;
    std::string serial;

    bool operator==(const MonitorIdentity&) const = default;
    // Make, model and serial together, when there is a serial: then it names one panel.
    bool hasSerial() const { return !serial.empty(); }
    bool sameProduct(const MonitorIdentity& other) const {
        return make == other.make && model == other.model;
    }
    // As the desktop names a monitor: "DP-1 (Dell U2720Q)", or the connector alone.
    std::string description() const;
};
