// Vertical centring: the text rectangle of a centred text cell.
#include "logic/app/VerticalCentring.h"

#include <gtest/gtest.h>

struct CentringCase {
    const char* what;
    Rect title;
    double textHeight;
    Rect expected;
};

class VerticalCentring : public testing::TestWithParam<CentringCase> {};

TEST_P(VerticalCentring, KeepsXAndWidthAndSplitsTheSpareHeight) {
    EXPECT_EQ(verticallyCentredRect(GetParam().title, GetParam().textHeight), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerticalCentring,
    testing::Values(
        CentringCase{"short text in a tall field", {2, 0, 100, 40}, 16, {2, 12, 100, 16}},
        CentringCase{"text as tall as the field stays put", {2, 5, 100, 16}, 16, {2, 5, 100, 16}},
        CentringCase{"taller text overhangs equally", {0, 10, 50, 20}, 30, {0, 5, 50, 30}},
        CentringCase{"fractional spare height", {0, 0, 10, 17}, 16, {0, 0.5, 10, 16}},
        CentringCase{"negative origin", {-20, -40, 10, 30}, 10, {-20, -30, 10, 10}}));
