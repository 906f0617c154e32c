// RootGeometry: converts between X root coordinates (pixels, y down) and Paneforge's screen and
// window spaces, and derives each monitor's visible frame from the panels' struts. Pure
// arithmetic: it talks to no X server.
#pragma once

#include "logic/desktoprules/EdidIdentity.h"
#include "logic/placement/Rect.h"

#include <optional>
#include <string>
#include <vector>

// A rectangle in root coordinates, whole pixels.
struct RootBox {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
    bool operator==(const RootBox&) const = default;
};

struct RootMonitor {
    std::string name;
    RootBox box;
    // What the monitor's EDID says (of the monitor's first output); none without one (Xvfb,
    // some virtual machines and projectors).
    std::optional<EdidIdentity> edid = std::nullopt;
    bool operator==(const RootMonitor&) const = default;
};

// A panel's reserved space (_NET_WM_STRUT_PARTIAL): a distance from each root edge, and the
// span along that edge it covers (inclusive pixel ranges).
struct Strut {
    long left = 0, right = 0, top = 0, bottom = 0;
    long leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    long topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

    // From the twelve values of _NET_WM_STRUT_PARTIAL; fewer values give no strut.
    static Strut fromPartial(const std::vector<long>& values);
    // From the four values of the older _NET_WM_STRUT, which span the whole edge.
    static Strut fromFull(const std::vector<long>& values, long rootWidth, long rootHeight);
};

class RootGeometry {
public:
    RootGeometry() = default;
    // Monitors in screen order, the primary first.
    RootGeometry(std::vector<RootMonitor> monitors, long rootWidth, long rootHeight);

    const std::vector<RootMonitor>& monitors() const { return m_monitors; }
    long rootWidth() const { return m_rootWidth; }
    long rootHeight() const { return m_rootHeight; }

    // Screen space: y up, the primary's lower-left corner at the origin.
    Rect screenFrame(const RootBox& monitor) const;
    // The monitor minus every strut that reaches into it, in screen space. Each strut counts on
    // the monitors its span overlaps, so a panel on one monitor leaves the others whole, and a
    // strut that ends on another monitor (a panel on an inner edge) counts only there.
    Rect visibleFrame(const RootBox& monitor, const std::vector<Strut>& struts) const;
    // The same in root coordinates.
    RootBox visibleBox(const RootBox& monitor, const std::vector<Strut>& struts) const;

    // A root pixel position in screen space (the pointer).
    Point screenPointFromRoot(long x, long y) const {
        return Point{static_cast<double>(x - m_primaryLeft),
                     static_cast<double>(m_primaryBottom - y)};
    }
    // baseY: how far window space is shifted up from screen space.
    double windowSpaceOffset() const {
        return static_cast<double>((m_primaryBottom - m_highestTop) - m_primaryHeight);
    }
    // Window space is screen space shifted up by (greatest top edge - primary's height).
    Rect windowSpaceFromRoot(const RootBox& box) const;
    // Rounds the edges, not the size (x1 = round(x), x2 = round(x + width)), so adjacent
    // rectangles stay adjacent in pixels.
    RootBox rootFromWindowSpace(const Rect& rect) const;

    bool operator==(const RootGeometry&) const = default;

private:
    std::vector<RootMonitor> m_monitors;
    long m_rootWidth = 0;
    long m_rootHeight = 0;
    // Root y of the primary's bottom edge: screen-space y 0.
    long m_primaryBottom = 0;
    long m_primaryLeft = 0;
    // Root y of the highest top edge of all monitors: window-space y for (T + root top) math.
    long m_highestTop = 0;
    long m_primaryHeight = 0;
};
