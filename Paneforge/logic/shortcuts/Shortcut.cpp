// Shortcut: the keyed-archive encoder and its strict decoder.
#include "logic/shortcuts/Shortcut.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "PFKA";
constexpr std::uint8_t kVersion = 1;
constexpr std::string_view kTypeName = "Shortcut";
constexpr std::string_view kKeyCodeEntry = "KeyCode";
constexpr std::string_view kModifierFlagsEntry = "ModifierFlags";
constexpr std::uint8_t kIntegerTag = 'i';
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxEntries = 16;

void appendName(SettingsData& out, std::string_view name) {
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

void appendIntegerEntry(SettingsData& out, std::string_view key, std::int64_t value) {
    appendName(out, key);
    out.push_back(kIntegerTag);
    const auto bits = static_cast<std::uint64_t>(value);
    for (int byte = 0; byte < 8; ++byte)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * byte)));
}

// Reads forward through the archive; every read checks the bytes left first.
class Reader {
public:
    explicit Reader(const SettingsData& data)
        : m_data(data) {}

    bool atEnd() const { return m_offset == m_data.size(); }

    std::optional<std::uint8_t> byte() {
        if (m_offset >= m_data.size())
            return std::nullopt;
        return m_data[m_offset++];
    }

    std::optional<std::string> name() {
        const auto length = byte();
        if (!length || *length == 0 || *length > kMaxNameLength ||
            m_data.size() - m_offset < *length)
            return std::nullopt;
        std::string text(m_data.begin() + static_cast<std::ptrdiff_t>(m_offset),
                         m_data.begin() + static_cast<std::ptrdiff_t>(m_offset + *length));
        m_offset += *length;
        for (char c : text)
            if (c < 0x20 || c > 0x7e)
                return std::nullopt;
        return text;
    }

    std::optional<std::int64_t> integer() {
        if (m_data.size() - m_offset < 8)
            return std::nullopt;
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<std::uint64_t>(m_data[m_offset + static_cast<std::size_t>(b)])
                    << (8 * b);
        m_offset += 8;
        return static_cast<std::int64_t>(bits);
    }

private:
    const SettingsData& m_data;
    std::size_t m_offset = 0;
};

} // namespace

SettingsData Shortcut::archived() const {
    SettingsData out(kMagic.begin(), kMagic.end());
    out.push_back(kVersion);
    appendName(out, kTypeName);
    out.push_back(2);
    appendIntegerEntry(out, kKeyCodeEntry, m_keyCode);
    appendIntegerEntry(out, kModifierFlagsEntry, m_modifierFlags);
    return out;
}

std::optional<Shortcut> Shortcut::fromArchive(const SettingsData& data) {
    if (data.size() < kMagic.size() ||
        std::string_view(reinterpret_cast<const char*>(data.data()), kMagic.size()) != kMagic)
        return std::nullopt;
    Reader reader(data);
    for (std::size_t i = 0; i < kMagic.size(); ++i)
        reader.byte();
    if (reader.byte() != kVersion || reader.name() != kTypeName)
        return std::nullopt;
    const auto count = reader.byte();
    if (!count || *count == 0 || *count > kMaxEntries)
        return std::nullopt;

    std::optional<std::int64_t> keyCode;
    std::optional<std::int64_t> modifierFlags;
    std::set<std::string> seen;
    for (int entry = 0; entry < *count; ++entry) {
        auto key = reader.name();
        if (!key || !seen.insert(*key).second || reader.byte() != kIntegerTag)
            return std::nullopt;
        const auto value = reader.integer();
        if (!value)
            return std::nullopt;
        if (*key == kKeyCodeEntry)
            keyCode = value;
        else if (*key == kModifierFlagsEntry)
            modifierFlags = value;
    }
    if (!reader.atEnd() || !keyCode || !modifierFlags)
        return std::nullopt;
    if (*keyCode < 0 || *keyCode > kMaxKeyCode || *modifierFlags < 0 ||
        *modifierFlags > std::int64_t{0xFFFFFFFF})
        return std::nullopt;
    return Shortcut(static_cast<int>(*keyCode), static_cast<std::uint32_t>(*modifierFlags));
}
