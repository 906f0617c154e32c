// Shortcut: modifier masking and the stored form (round trip and everything it must reject).
#include "logic/shortcuts/Shortcut.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace {

SettingsData bytes(std::initializer_list<int> values) {
    SettingsData out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

void appendText(SettingsData& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void appendInteger(SettingsData& out, std::string_view key, std::int64_t value, char tag = 'i') {
    appendText(out, key);
    out.push_back(static_cast<std::uint8_t>(tag));
    for (int b = 0; b < 8; ++b)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * b)));
}

struct Entry {
    std::string key;
    std::int64_t value;
    char tag = 'i';
};

// An archive built by hand, field by field, so each case changes exactly one thing.
SettingsData archive(std::vector<Entry> entries, std::string_view type = "Shortcut",
                     int version = 1, std::string_view magic = "PFKA") {
    SettingsData out(magic.begin(), magic.end());
    out.push_back(static_cast<std::uint8_t>(version));
    appendText(out, type);
    out.push_back(static_cast<std::uint8_t>(entries.size()));
    for (const Entry& e : entries)
        appendInteger(out, e.key, e.value, e.tag);
    return out;
}

} // namespace

TEST(Shortcut, KeepsOnlyShiftControlAltAndSuper) {
    const Shortcut shortcut(0, 0xFFFFFFFF);
    EXPECT_EQ(shortcut.modifierFlags(), 0x1E0000u);
    EXPECT_EQ(Shortcut(3, 0xC0000 | 0x10000 | 0x800000).modifierFlags(), 0xC0000u);
}

TEST(Shortcut, StoredFormRoundTrips) {
    for (const Shortcut& shortcut : {Shortcut(0, 0xC0000), Shortcut(126, 0x1E0000),
                                     Shortcut(127, 0), Shortcut(49, 0x100000)}) {
        EXPECT_EQ(Shortcut::fromArchive(shortcut.archived()), shortcut) << shortcut.keyCode();
    }
}

TEST(Shortcut, StoredFormIsTheDocumentedLayout) {
    const SettingsData expected = archive({{"KeyCode", 123}, {"ModifierFlags", 0xC0000}});
    EXPECT_EQ(Shortcut(123, 0xC0000).archived(), expected);
}

TEST(Shortcut, DecodingAcceptsEntriesInAnyOrderAndSkipsUnknownOnes) {
    EXPECT_EQ(Shortcut::fromArchive(archive({{"ModifierFlags", 0x40000}, {"KeyCode", 7}})),
              Shortcut(7, 0x40000));
    EXPECT_EQ(Shortcut::fromArchive(
                  archive({{"KeyCode", 7}, {"Comment", 99}, {"ModifierFlags", 0x40000}})),
              Shortcut(7, 0x40000));
    // Bits outside the four modifiers are dropped, as when a shortcut is made.
    EXPECT_EQ(Shortcut::fromArchive(archive({{"KeyCode", 7}, {"ModifierFlags", 0xFFFFFFFF}})),
              Shortcut(7, 0x1E0000));
}

struct Rejected {
    const char* what;
    SettingsData data;
};

class ShortcutRejection : public testing::TestWithParam<Rejected> {};

TEST_P(ShortcutRejection, DecodesToNoShortcut) {
    EXPECT_EQ(Shortcut::fromArchive(GetParam().data), std::nullopt);
}

SettingsData truncated(std::size_t keep) {
    SettingsData data = Shortcut(0, 0xC0000).archived();
    data.resize(keep);
    return data;
}

SettingsData withTrailingByte() {
    SettingsData data = Shortcut(0, 0xC0000).archived();
    data.push_back(0);
    return data;
}

SettingsData withEntryCount(int count) {
    SettingsData data = Shortcut(0, 0xC0000).archived();
    data[4 + 1 + 1 + 8] = static_cast<std::uint8_t>(count);
    return data;
}

const Rejected kRejected[] = {
    {"empty", {}},
    {"magic only", bytes({'P', 'F', 'K', 'A'})},
    {"truncated in the header", truncated(9)},
    {"truncated in the first key", truncated(18)},
    {"truncated in a value", truncated(30)},
    {"truncated by one byte", truncated(Shortcut(0, 0).archived().size() - 1)},
    {"trailing byte", withTrailingByte()},
    {"entry count larger than the entries", withEntryCount(3)},
    {"entry count zero", withEntryCount(0)},
    {"bad magic", archive({{"KeyCode", 0}, {"ModifierFlags", 0}}, "Shortcut", 1, "PFKB")},
    {"other version", archive({{"KeyCode", 0}, {"ModifierFlags", 0}}, "Shortcut", 2)},
    {"other type", archive({{"KeyCode", 0}, {"ModifierFlags", 0}}, "Color")},
    {"no key code", archive({{"ModifierFlags", 0}})},
    {"no modifier flags", archive({{"KeyCode", 0}})},
    {"duplicate key code", archive({{"KeyCode", 0}, {"KeyCode", 1}, {"ModifierFlags", 0}})},
    {"text tag", archive({{"KeyCode", 0, 's'}, {"ModifierFlags", 0}})},
    {"negative key code", archive({{"KeyCode", -1}, {"ModifierFlags", 0}})},
    {"key code beyond 127", archive({{"KeyCode", 128}, {"ModifierFlags", 0}})},
    {"huge key code", archive({{"KeyCode", INT64_MAX}, {"ModifierFlags", 0}})},
    {"negative flags", archive({{"KeyCode", 0}, {"ModifierFlags", -1}})},
    {"flags beyond 32 bits", archive({{"KeyCode", 0}, {"ModifierFlags", 0x100000000}})},
    {"empty key", archive({{"", 0}, {"KeyCode", 0}, {"ModifierFlags", 0}})},
    {"non-ASCII key", archive({{"KeyCode\xff", 0}, {"KeyCode", 0}, {"ModifierFlags", 0}})},
    {"JSON text", bytes({'{', '"', 'K', '"', ':', '1', '}'})},
    {"name length beyond the data", bytes({'P', 'F', 'K', 'A', 1, 200, 'S'})},
};

INSTANTIATE_TEST_SUITE_P(StoredForm, ShortcutRejection, testing::ValuesIn(kRejected),
                         [](const testing::TestParamInfo<Rejected>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Every prefix and every single-byte change of a valid archive decodes without crashing; the
// sanitizer build turns any out-of-bounds read into a failure.
TEST(Shortcut, DecodingSurvivesEveryPrefixAndByteFlip) {
    const SettingsData valid = Shortcut(40, 0x1E0000).archived();
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_EQ(Shortcut::fromArchive(SettingsData(valid.begin(), valid.begin() + length)),
                  std::nullopt);
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            SettingsData changed = valid;
            changed[at] = static_cast<std::uint8_t>(value);
            if (auto decoded = Shortcut::fromArchive(changed)) {
                EXPECT_GE(decoded->keyCode(), 0);
                EXPECT_LE(decoded->keyCode(), 127);
            }
        }
    }
}
