// EdidIdentity: see the header. The layout is that of the EDID 1.x base block (128 bytes).
#include "logic/desktoprules/EdidIdentity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace {

constexpr std::size_t kBaseBlockSize = 128;
constexpr std::array<std::uint8_t, 8> kHeader{0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
// The four 18-byte descriptors of the base block.
constexpr std::array<std::size_t, 4> kDescriptorOffsets{54, 72, 90, 108};
constexpr std::uint8_t kSerialTag = 0xff;
constexpr std::uint8_t kNameTag = 0xfc;

// A descriptor's text: 13 bytes, ended by a line feed and padded with spaces; only printable
// ASCII is kept, so the identity is safe to store and show.
std::string descriptorText(std::span<const std::uint8_t> descriptor) {
    std::string text;
    for (std::size_t i = 5; i < 18 && descriptor[i] != 0x0a; ++i)
        if (descriptor[i] >= 0x20 && descriptor[i] < 0x7f)
            text.push_back(static_cast<char>(descriptor[i]));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The text of the display descriptor with this tag, empty when there is none.
std::string descriptorWithTag(std::span<const std::uint8_t> block, std::uint8_t tag) {
    for (std::size_t offset : kDescriptorOffsets) {
        const auto descriptor = block.subspan(offset, 18);
        // A display descriptor starts with a zero pixel clock; a timing descriptor does not.
        if (descriptor[0] == 0 && descriptor[1] == 0 && descriptor[3] == tag)
            return descriptorText(descriptor);
    }
    return {};
}

// Three letters of five bits each, 1 for 'A', big-endian in bytes 8 and 9.
std::string manufacturerId(std::span<const std::uint8_t> block) {
    const unsigned packed = (unsigned{block[8]} << 8) | block[9];
    std::string id;
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (packed >> shift) & 0x1f;
        if (letter < 1 || letter > 26)
            return {};
        id.push_back(static_cast<char>('A' + letter - 1));
    }
    return id;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, value);
    return text;
}

} // namespace

std::optional<EdidIdentity> EdidIdentity::parse(std::span<const std::uint8_t> edid) {
    if (edid.size() < kBaseBlockSize || !std::equal(kHeader.begin(), kHeader.end(), edid.begin()))
        return std::nullopt;
    const auto block = edid.first(kBaseBlockSize);
    if (std::accumulate(block.begin(), block.end(), 0u) % 256 != 0)
        return std::nullopt;
    EdidIdentity identity;
    identity.make = manufacturerId(block);
    identity.model = descriptorWithTag(block, kNameTag);
    if (identity.model.empty())
        identity.model = hex(unsigned{block[10]} | (unsigned{block[11]} << 8), 4);
    identity.serial = descriptorWithTag(block, kSerialTag);
    if (identity.serial.empty()) {
        const std::uint32_t number = std::uint32_t{block[12]} | (std::uint32_t{block[13]} << 8) |
                                     (std::uint32_t{block[14]} << 16) |
                                     (std::uint32_t{block[15]} << 24);
        if (number != 0)
            identity.serial = std::to_string(number);
    }
    return identity;
}
