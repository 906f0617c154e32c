// Window titles: whatever bytes a client sets become valid UTF-8.
#include "logic/support/TextEncoding.h"

#include <gtest/gtest.h>

namespace {
const std::string kReplacement = "\xEF\xBF\xBD";
}

TEST(TextEncoding, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII", "xterm", "xterm"},
        {"two, three and four bytes", "é—😀", "é—😀"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a" + kReplacement + "b"},
        {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
        {"an encoded surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80",
         kReplacement + kReplacement + kReplacement + kReplacement},
        {"cut off at the end", "ok\xE2\x82", "ok" + kReplacement + kReplacement},
        {"0xFF never starts anything", "\xFF", kReplacement},
        {"an embedded NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEncoding::validUtf8(c.bytes), c.expected) << c.what;
}

TEST(TextEncoding, Latin1DecodesEveryByte) {
    EXPECT_EQ(TextEncoding::latin1ToUtf8("caf\xE9"), "café");
    EXPECT_EQ(TextEncoding::latin1ToUtf8("\xFF\x80"), "ÿ\xC2\x80");
    EXPECT_EQ(TextEncoding::latin1ToUtf8("plain"), "plain");
}
