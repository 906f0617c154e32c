// VerticalCentring: half the spare height above, half below.
#include "logic/app/VerticalCentring.h"

Rect verticallyCentredRect(const Rect& titleRect, double textHeight) {
    return Rect{titleRect.x, titleRect.y + (titleRect.height - textHeight) * 0.5, titleRect.width,
                textHeight};
}
