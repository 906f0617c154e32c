// EdidBlock: a monitor's EDID base block made to order, for the tests of what Paneforge reads
// from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A base block for a monitor of manufacturer "DEL", product 0x40a3, serial number 0x12345678,
// with a timing descriptor first; text descriptors are added by the cases.
class EdidBlock {
public:
    EdidBlock()
        : m_bytes(128, 0) {
        const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
        std::copy(std::begin(header), std::end(header), m_bytes.begin());
        m_bytes[8] = 0x10; // D E L: 00100 00101 01100
        m_bytes[9] = 0xac;
        m_bytes[10] = 0xa3;
        m_bytes[11] = 0x40;
        setSerialNumber(0x12345678);
        m_bytes[54] = 0x01; // a pixel clock: a timing descriptor, not text
        m_bytes[55] = 0x1d;
    }
    EdidBlock& setSerialNumber(std::uint32_t number) {
        for (int i = 0; i < 4; ++i)
            m_bytes[12 + i] = static_cast<std::uint8_t>(number >> (8 * i));
        return *this;
    }
    // A display descriptor at one of the last three places (72, 90, 108).
    EdidBlock& text(std::size_t offset, std::uint8_t tag, const std::string& text) {
        std::fill(m_bytes.begin() + offset, m_bytes.begin() + offset + 18, 0);
        m_bytes[offset + 3] = tag;
        std::size_t i = 0;
        for (; i < text.size() && i < 13; ++i)
            m_bytes[offset + 5 + i] = static_cast<std::uint8_t>(text[i]);
        if (i < 13)
            m_bytes[offset + 5 + i++] = 0x0a;
        for (; i < 13; ++i)
            m_bytes[offset + 5 + i] = 0x20;
        return *this;
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> block = m_bytes;
        unsigned sum = 0;
        for (std::size_t i = 0; i < 127; ++i)
            sum += block[i];
        block[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
        return block;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};
