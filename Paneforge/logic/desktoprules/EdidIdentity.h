// EdidIdentity: who made a monitor, which model it is and its serial, read from the monitor's
// EDID block as the display server passes it on. What tells two identical monitors apart (with
// the connector they are on) and finds a monitor again after it was unplugged. Pure parsing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct EdidIdentity {
    // The three-letter PNP manufacturer id ("DEL", "GSM").
    std::string make;
    // The monitor name descriptor, else the product code in hexadecimal ("0x40a3").
    std::string model;
    // The serial number descriptor, else the binary serial number; empty when it has neither.
    std::string serial;
    bool operator==(const EdidIdentity&) const = default;

    // None for a block that is not an EDID base block (too short, wrong header, bad checksum).
    static std::optional<EdidIdentity> parse(std::span<const std::uint8_t> edid);
};
