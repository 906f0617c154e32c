// WindowFit: the size a window accepts, anchored at the target's outer edges.
#include "logic/desktoprules/WindowFit.h"

#include <algorithm>

namespace {

// WM_NORMAL_HINTS flags (ICCCM 4.1.2.3).
constexpr long kMinSize = 16;
constexpr long kMaxSize = 32;
constexpr long kResizeIncrement = 64;
constexpr long kBaseSize = 256;

// The length closest to the wanted one that the hints allow: base plus whole increments, not
// less than the minimum, not more than the maximum (the minimum wins a conflict).
long allowedLength(long wanted, long minimum, long maximum, long base, long increment) {
    long length = std::max(1L, wanted);
    if (increment > 1 && length > base)
        length = base + (length - base) / increment * increment;
    if (maximum > 0 && length > maximum)
        length = maximum;
    if (length < minimum) {
        length = minimum;
        if (increment > 1 && length > base && (length - base) % increment != 0)
            length = base + ((length - base) / increment + 1) * increment;
    }
    return std::max(1L, length);
}

enum class Anchor { start, middle, end };

// Where a window of the given length goes along one axis of the target: against the edge the
// target shares with the visible frame (the start edge when it shares both), centred when it
// shares neither, and inside the visible frame when it is longer than the target.
long place(long targetStart, long targetLength, long visibleStart, long visibleLength, long length,
           Anchor& anchor) {
    const bool atStart = targetStart <= visibleStart;
    const bool atEnd = targetStart + targetLength >= visibleStart + visibleLength;
    anchor = atStart ? Anchor::start : atEnd ? Anchor::end : Anchor::middle;
    long position = targetStart;
    if (anchor == Anchor::end)
        position = targetStart + targetLength - length;
    else if (anchor == Anchor::middle)
        position = targetStart + (targetLength - length) / 2;
    // Only a window larger than its target is kept inside the visible frame: one that fits
    // stays where it was asked to go (tile-all's cells cover the whole monitor).
    if (length <= targetLength)
        return position;
    if (length >= visibleLength)
        return visibleStart;
    return std::clamp(position, visibleStart, visibleStart + visibleLength - length);
}

} // namespace

SizeHints SizeHints::fromProperty(const std::vector<long>& values) {
    SizeHints hints;
    // Flags, four obsolete fields, minimum, maximum, increments: older clients stop there;
    // aspect ratios, base size and gravity follow.
    if (values.size() < 11)
        return hints;
    const long flags = values[0];
    const bool hasMin = (flags & kMinSize) != 0;
    const bool hasBase = (flags & kBaseSize) != 0 && values.size() >= 17;
    auto positive = [](long value) { return std::max(0L, value); };
    if (hasMin) {
        hints.minWidth = positive(values[5]);
        hints.minHeight = positive(values[6]);
    }
    if ((flags & kMaxSize) != 0) {
        hints.maxWidth = positive(values[7]);
        hints.maxHeight = positive(values[8]);
    }
    if ((flags & kResizeIncrement) != 0) {
        hints.widthIncrement = std::max(1L, values[9]);
        hints.heightIncrement = std::max(1L, values[10]);
    }
    if (hasBase) {
        hints.baseWidth = positive(values[15]);
        hints.baseHeight = positive(values[16]);
    }
    // Each stands in for the other when only one is given (ICCCM 4.1.2.3).
    if (hasMin && !hasBase) {
        hints.baseWidth = hints.minWidth;
        hints.baseHeight = hints.minHeight;
    } else if (hasBase && !hasMin) {
        hints.minWidth = hints.baseWidth;
        hints.minHeight = hints.baseHeight;
    }
    return hints;
}

WindowFit fitWindow(const RootBox& target, const RootBox& visible,
                    const std::array<long, 4>& decorations, const std::array<long, 4>& shadow,
                    const SizeHints& hints) {
    // What the user sees around the client: the window manager's frame, less the shadows the
    // client draws inside its own window.
    const long left = decorations[0] - shadow[0];
    const long right = decorations[1] - shadow[1];
    const long top = decorations[2] - shadow[2];
    const long bottom = decorations[3] - shadow[3];

    WindowFit fit;
    fit.clientWidth = allowedLength(target.width - left - right, hints.minWidth, hints.maxWidth,
                                    hints.baseWidth, hints.widthIncrement);
    fit.clientHeight = allowedLength(target.height - top - bottom, hints.minHeight, hints.maxHeight,
                                     hints.baseHeight, hints.heightIncrement);
    fit.outer.width = fit.clientWidth + left + right;
    fit.outer.height = fit.clientHeight + top + bottom;
    Anchor horizontal = Anchor::start, vertical = Anchor::start;
    fit.outer.x =
        place(target.x, target.width, visible.x, visible.width, fit.outer.width, horizontal);
    fit.outer.y =
        place(target.y, target.height, visible.y, visible.height, fit.outer.height, vertical);

    // The window manager's frame holds the client and its decorations (shadows are the
    // client's own).
    fit.x = fit.outer.x - shadow[0];
    fit.y = fit.outer.y - shadow[2];
    return fit;
}
