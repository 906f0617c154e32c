// FractionSize: a width and a height in fractions of the visible frame (a minimum zone size, a
// snap distance).
#pragma once

struct FractionSize {
    double width = 0;
    double height = 0;
};
