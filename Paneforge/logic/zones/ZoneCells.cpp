// ZoneCells: each row of pixels is split where the set of zones containing it may change (every
// zone edge, give or take a pixel), each piece walked with the lookup itself; rows with the same
// pieces are merged into one band. Asking the lookup, not a second formula, keeps the cells and
// the drag in agreement to the pixel.
#include "logic/zones/ZoneCells.h"

#include "logic/zones/ZoneGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Run {
    long x0 = 0;
    long x1 = 0;
    std::size_t zone = 0;
    bool operator==(const Run&) const = default;
};

class MonitorCells {
public:
    MonitorCells(const RootGeometry& geometry, const ZoneLookup& lookup,
                 const ZoneLookup::Monitor& monitor, std::size_t index, std::vector<ZoneCell>& out)
        : m_geometry(geometry)
        , m_lookup(lookup)
        , m_index(index)
        , m_out(out) {
        const double offset = geometry.windowSpaceOffset();
        const auto toRoot = [&](const Rect& r) {
            return geometry.rootFromWindowSpace({r.x, r.y + offset, r.width, r.height});
        };
        const RootBox bounds = toRoot(monitor.visibleFrame);
        addEdges(bounds);
        for (const Rect& fraction : monitor.zones)
            addEdges(toRoot(ZoneGeometry::area(fraction, monitor.visibleFrame)));
        const auto unique = [](std::vector<long>& v) {
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
        };
        unique(m_xs);
        unique(m_ys);
    }

    // False when the cells would take more lookups than Paneforge spends at a move's start
    // (many zones overlapping along slants).
    bool build() {
        for (std::size_t i = 0; i + 1 < m_ys.size() && m_lookups <= kMaxLookups; ++i)
            band(m_ys[i], m_ys[i + 1]);
        return m_lookups <= kMaxLookups;
    }

private:
    // Every pixel edge a rectangle's rounding may put an edge on.
    void addEdges(const RootBox& box) {
        for (long d = -1; d <= 1; ++d) {
            m_xs.push_back(box.x + d);
            m_xs.push_back(box.x + box.width + d);
            m_ys.push_back(box.y + d);
            m_ys.push_back(box.y + box.height + d);
        }
    }

    std::optional<std::size_t> at(long x, long y) const {
        ++m_lookups;
        const std::optional<ZoneHit> hit = m_lookup.zoneAt(m_geometry.screenPointFromRoot(x, y));
        if (!hit || hit->monitor != m_index)
            return std::nullopt;
        return hit->zone;
    }

    // The first x after `from` where the zone differs, within [from, end). Between two edges the
    // zones containing a row's pixels do not change, so each zone holds one interval of it.
    long runEnd(long from, long end, long y, std::optional<std::size_t> zone) const {
        long same = from;
        long step = 1;
        while (same + step < end && at(same + step, y) == zone) {
            same += step;
            step *= 2;
        }
        long other = std::min(same + step, end);
        while (other - same > 1) {
            const long middle = same + (other - same) / 2;
            (at(middle, y) == zone ? same : other) = middle;
        }
        return other;
    }

    std::vector<Run> row(long y) const {
        std::vector<Run> runs;
        for (std::size_t i = 0; i + 1 < m_xs.size(); ++i) {
            for (long x = m_xs[i]; x < m_xs[i + 1];) {
                const std::optional<std::size_t> zone = at(x, y);
                const long end = runEnd(x, m_xs[i + 1], y, zone);
                if (zone) {
                    if (!runs.empty() && runs.back().zone == *zone && runs.back().x1 == x)
                        runs.back().x1 = end;
                    else
                        runs.push_back({x, end, *zone});
                }
                x = end;
            }
        }
        return runs;
    }

    // Rows [y0, y1) lie between two edges: a zone contains all of them or none, and the borders
    // between overlapping zones move linearly from row to row, so equal first and last rows mean
    // equal rows throughout.
    void band(long y0, long y1) {
        if (m_lookups > kMaxLookups)
            return;
        std::vector<Run> first = row(y0);
        if (y1 - y0 == 1 || first == row(y1 - 1))
            return emit(y0, y1, std::move(first));
        const long middle = y0 + (y1 - y0) / 2;
        band(y0, middle);
        band(middle, y1);
    }

    void emit(long y0, long y1, std::vector<Run> runs) {
        // Rows like the ones just above grow their cells instead.
        if (runs == m_lastRuns && m_lastEnd == y0) {
            for (std::size_t i = 0; i < runs.size(); ++i)
                m_out[m_lastFirstCell + i].box.height += y1 - y0;
        } else {
            m_lastFirstCell = m_out.size();
            for (const Run& run : runs)
                m_out.push_back({RootBox{run.x0, y0, run.x1 - run.x0, y1 - y0}, m_index, run.zone});
            m_lastRuns = std::move(runs);
        }
        m_lastEnd = y1;
    }

    const RootGeometry& m_geometry;
    const ZoneLookup& m_lookup;
    std::size_t m_index;
    std::vector<ZoneCell>& m_out;
    std::vector<long> m_xs, m_ys;
    std::vector<Run> m_lastRuns;
    long m_lastEnd = 0;
    std::size_t m_lastFirstCell = 0;
    mutable std::size_t m_lookups = 0;
    // A few milliseconds of lookups at most.
    static constexpr std::size_t kMaxLookups = 150000;
};

// Even blocks over the monitor's visible frame, each naming the zone at its centre; blocks whose
// centre is in no zone are left out. The agent then reports every block crossed, and Paneforge
// finds the zone from the pointer it reports.
void addBlocks(const RootGeometry& geometry, const ZoneLookup& lookup,
               const ZoneLookup::Monitor& monitor, std::size_t index, std::size_t count,
               std::vector<ZoneCell>& out) {
    const double offset = geometry.windowSpaceOffset();
    const Rect& v = monitor.visibleFrame;
    const RootBox box = geometry.rootFromWindowSpace({v.x, v.y + offset, v.width, v.height});
    if (count == 0 || box.width <= 0 || box.height <= 0)
        return;
    long side = std::max(1L, static_cast<long>(std::ceil(std::sqrt(static_cast<double>(box.width) *
                                                                   static_cast<double>(box.height) /
                                                                   static_cast<double>(count)))));
    const auto blocks = [&](long s) {
        return static_cast<std::size_t>(((box.width + s - 1) / s) * ((box.height + s - 1) / s));
    };
    while (blocks(side) > count)
        ++side;
    for (long y = box.y; y < box.y + box.height; y += side)
        for (long x = box.x; x < box.x + box.width; x += side) {
            const long width = std::min(side, box.x + box.width - x);
            const long height = std::min(side, box.y + box.height - y);
            const std::optional<ZoneHit> hit =
                lookup.zoneAt(geometry.screenPointFromRoot(x + width / 2, y + height / 2));
            if (hit && hit->monitor == index)
                out.push_back({RootBox{x, y, width, height}, index, hit->zone});
        }
}

} // namespace

namespace ZoneCells {

std::vector<ZoneCell> cells(const RootGeometry& geometry,
                            const std::vector<ZoneLookup::Monitor>& monitors, std::size_t budget) {
    const ZoneLookup lookup(monitors);
    std::vector<ZoneCell> result;
    std::vector<std::size_t> inBlocks;
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        if (monitors[m].zones.empty() || monitors[m].visibleFrame.isEmpty())
            continue;
        std::vector<ZoneCell> own;
        if (MonitorCells(geometry, lookup, monitors[m], m, own).build() &&
            result.size() + own.size() <= budget)
            result.insert(result.end(), own.begin(), own.end());
        else
            inBlocks.push_back(m);
    }
    const std::size_t left = budget - std::min(budget, result.size());
    for (std::size_t m : inBlocks)
        addBlocks(geometry, lookup, monitors[m], m, left / inBlocks.size(), result);
    return result;
}

} // namespace ZoneCells
