// What a monitor's EDID block says about who made it, its model and serial.
#include "logic/desktoprules/EdidIdentity.h"

#include "EdidBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// These tests build base blocks with the EdidBlock helper, pass the raw bytes to
// EdidIdentity::parse and look at the make, model and serial it returns. The first test compares
// whole identities; the others edit the bytes by hand to probe the length, the header, the
// checksum and the manufacturer letters. A byte changed in the block also changes its sum, so an
// edit that should still parse has to correct byte 127 too.
TEST(EdidIdentity, ReadsMakeModelAndSerialFromTheDescriptorsOrTheNumbers) {
    struct Case {
        const char* what;
        EdidBlock block;
        EdidIdentity expected;
    };
    // Descriptor text wins over the numbers: without a serial descriptor the number is printed in
    // decimal, and a zero number gives an empty serial.
    const Case cases[] = {
        {"name and serial descriptors",
         EdidBlock().text(72, 0xfc, "DELL U2720Q").text(90, 0xff, "7XKQ123"),
         {"DEL", "DELL U2720Q", "7XKQ123"}},
        {"no descriptors: the product code and the serial number",
         EdidBlock(),
         {"DEL", "0x40a3", "305419896"}},
        {"no serial at all", EdidBlock().setSerialNumber(0), {"DEL", "0x40a3", ""}},
        {"a name that fills all thirteen bytes, and trailing spaces",
         EdidBlock().text(108, 0xfc, "ABCDEFGHIJKLM").text(90, 0xff, "S1   "),
         {"DEL", "ABCDEFGHIJKLM", "S1"}},
        {"control characters are dropped",
         EdidBlock().text(72, 0xfc,
                          "A\x01"
                          "B\x7f"
                          "C"),
         {"DEL", "ABC", "305419896"}},
        {"another text descriptor is not the name",
         EdidBlock().text(72, 0xfe, "LG Display"),
         {"DEL", "0x40a3", "305419896"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto identity = EdidIdentity::parse(c.block.bytes());
        ASSERT_TRUE(identity.has_value());
        EXPECT_EQ(*identity, c.expected);
    }
}

TEST(EdidIdentity, ExtensionBlocksAfterTheBaseBlockAreIgnored) {
    std::vector<std::uint8_t> bytes = EdidBlock().text(72, 0xfc, "Wide").bytes();
    // The filler bytes add 128 * 0x55, which is 128 modulo 256, so a checksum taken over all 256
    // bytes would refuse this block.
    bytes.resize(256, 0x55);
    const auto identity = EdidIdentity::parse(bytes);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->model, "Wide");
}

TEST(EdidIdentity, RefusesWhatIsNotABaseBlock) {
    std::vector<std::uint8_t> badChecksum = EdidBlock().bytes();
    badChecksum[127] ^= 1;
    std::vector<std::uint8_t> badHeader = EdidBlock().bytes();
    badHeader[0] = 0x01;
    std::vector<std::uint8_t> truncated = EdidBlock().bytes();
    // One byte short of the 128 that a base block takes.
    truncated.resize(127);
    for (const auto& bytes : {badChecksum, badHeader, truncated, std::vector<std::uint8_t>{}})
        EXPECT_FALSE(EdidIdentity::parse(bytes).has_value());
}

TEST(EdidIdentity, AManufacturerIdOutsideTheAlphabetIsLeftEmpty) {
    std::vector<std::uint8_t> bytes = EdidBlock().bytes();
    bytes[8] = 0x00; // first letter 0
    // Byte 8 fell from 0x10 to 0, so the checksum byte takes up the 0x10 and the block still sums
    // to zero.
    bytes[127] = static_cast<std::uint8_t>(bytes[127] + 0x10);
    const auto identity = EdidIdentity::parse(bytes);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->make, "");
}

} // namespace
