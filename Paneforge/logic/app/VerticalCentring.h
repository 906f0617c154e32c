// VerticalCentring: where a vertically centred text cell puts its text. Pure geometry, shared by
// the drawing and the editing paths of the text field so both land on the same line.
#pragma once

#include "logic/placement/Rect.h"

// The title rectangle keeps its x and width; the text takes its own height and is moved down by
// half the spare height. Taller text gives a negative spare height and overhangs equally above
// and below. Independent of whether y grows up or down, since the offset is symmetric.
Rect verticallyCentredRect(const Rect& titleRect, double textHeight);
