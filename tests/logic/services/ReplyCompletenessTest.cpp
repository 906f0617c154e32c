// A reply that ended short of its declared length is a failure, whatever the transport said.
#include "logic/services/ReplyCompleteness.h"

#include <gtest/gtest.h>

namespace {

struct CompletenessCase {
    const char* name;
    std::optional<std::int64_t> declaredLength;
    bool contentEncoded;
    std::int64_t receivedBytes;
    std::optional<std::string> failure;
};

class ShortBody : public testing::TestWithParam<CompletenessCase> {};

TEST_P(ShortBody, FailsOnlyAnIdentityBodyShorterThanDeclared) {
    const CompletenessCase& c = GetParam();
    EXPECT_EQ(
        ReplyCompleteness::shortBodyFailure(c.declaredLength, c.contentEncoded, c.receivedBytes),
        c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortBody,
    testing::Values(
        CompletenessCase{"whole", 46, false, 46, std::nullopt},
        CompletenessCase{"cutOff", 100000, false, 26,
                         "The connection closed before the whole reply arrived (26 of 100000 "
                         "bytes)"},
        CompletenessCase{"nothingArrived", 10, false, 0,
                         "The connection closed before the whole reply arrived (0 of 10 bytes)"},
        CompletenessCase{"emptyAsDeclared", 0, false, 0, std::nullopt},
        // Without a declared length the body ends where the connection does.
        CompletenessCase{"undeclared", std::nullopt, false, 26, std::nullopt},
        // A small compressed body is longer on the wire than once decoded.
        CompletenessCase{"encodedDecodesShorter", 66, true, 46, std::nullopt}),
    [](const testing::TestParamInfo<CompletenessCase>& info) { return info.param.name; });

} // namespace
