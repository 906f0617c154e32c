// EditorFrame: the visible frame the editor draws on, in physical pixels, and the monitor's
// scale; turns the editor's pixel rules (minimum zone size, snap distance, steps) into fractions.
#pragma once

#include "logic/placement/Rect.h"

#include <algorithm>

struct EditorFrame {
    double width = 0;  // physical pixels
    double height = 0; // physical pixels
    double scale = 1;  // physical pixels per logical pixel

    // Smaller zones hold no readable window: 5 % of the frame or 120 physical pixels, the larger.
    static constexpr double kMinimumFraction = 0.05;
    static constexpr double kMinimumPixels = 120;
    // How near (logical pixels, as the pointer is felt) an edge must come to snap.
    static constexpr double kSnapLogicalPixels = 8;

    double minimumWidth() const { return std::max(kMinimumFraction, kMinimumPixels / width); }
    double minimumHeight() const { return std::max(kMinimumFraction, kMinimumPixels / height); }
    double snapWidth() const { return kSnapLogicalPixels * scale / width; }
    double snapHeight() const { return kSnapLogicalPixels * scale / height; }
    double pixelWidth() const { return 1 / width; }
    double pixelHeight() const { return 1 / height; }

    Rect toPixels(const Rect& fraction) const {
        return Rect{fraction.x * width, fraction.y * height, fraction.width * width,
                    fraction.height * height};
    }
    Rect fromPixels(const Rect& pixels) const {
        return Rect{pixels.x / width, pixels.y / height, pixels.width / width,
                    pixels.height / height};
    }
};
