// CanvasEdit: a canvas layout as the editor changes it: free rectangles, numbered in list order,
// that may overlap and always stay inside the frame.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zoneeditor/EditOutcome.h"
#include "logic/zoneeditor/FractionSize.h"

#include <cstddef>
#include <optional>
#include <vector>

// Which edges of a zone a resize drags.
struct ZoneEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

class CanvasEdit {
public:
    explicit CanvasEdit(std::vector<Rect> zones)
        : m_zones(std::move(zones)) {}

    const std::vector<Rect>& zones() const { return m_zones; }

    // Numbered after the others; kept inside the frame and at least the minimum size.
    EditOutcome add(Rect zone, FractionSize minimum);
    EditOutcome remove(std::size_t zone);
    // The zone's top-left corner to `topLeft`; with `snap`, an edge that comes within it of the
    // frame's edges or another zone's edges lands on them. The zone stays inside the frame.
    void move(std::size_t zone, Point topLeft, std::optional<FractionSize> snap);
    // The dragged edges to `to`, snapping as `move`; an edge stops at the frame and where the
    // zone would get smaller than the minimum.
    void resize(std::size_t zone, ZoneEdges edges, Point to, FractionSize minimum,
                std::optional<FractionSize> snap);
    // The rectangle, pulled inside the frame and up to the minimum size.
    void set(std::size_t zone, Rect area, FractionSize minimum);
    void swapNumbers(std::size_t a, std::size_t b);

    bool operator==(const CanvasEdit&) const = default;

private:
    std::vector<double> edgesBesides(std::size_t zone, bool vertical) const;

    std::vector<Rect> m_zones;
};
