// GridEdit: operations on the cell map. Horizontal lines are handled as vertical ones of the
// transposed grid, so each rule is written once.
#include "logic/zoneeditor/GridEdit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace {

// Line positions closer than this are one line (fractions; far below a pixel of any monitor).
constexpr double kSameLine = 1e-9;

// Lines are running totals of the sizes, so n sizes give n + 1 lines and the first stays 0: {0.25,
// 0.25, 0.5} becomes {0, 0.25, 0.5, 1}.
std::vector<double> linesFromSizes(const std::vector<double>& sizes) {
    std::vector<double> lines(sizes.size() + 1, 0);
    std::partial_sum(sizes.begin(), sizes.end(), lines.begin() + 1);
    // Adding fractions rounds: ten sizes of 0.1 sum to a little under 1. The last line is the
    // frame's edge and is compared as such, so it is set to exactly 1.
    lines.back() = 1;
    return lines;
}

// The inverse of linesFromSizes: each size is the gap between two neighbouring lines, so there is
// one size fewer than there are lines.
std::vector<double> sizesFromLines(const std::vector<double>& lines) {
    std::vector<double> sizes;
    for (std::size_t i = 1; i < lines.size(); ++i)
        sizes.push_back(lines[i] - lines[i - 1]);
    return sizes;
}

// The distinct values, sorted, of edges closer than kSameLine taken as one.
std::vector<double> distinctLines(std::vector<double> values) {
    // Sorting brings near-equal edges together, so each value needs comparing only with the last
    // line kept. The smallest of a group stands for it.
    std::sort(values.begin(), values.end());
    std::vector<double> lines;
    for (double value : values)
        if (lines.empty() || value - lines.back() > kSameLine)
            lines.push_back(value);
    return lines;
}

// The index of the line closest to the value, the lower one on a tie. It gives an answer however
// far away that line is, so callers check the distance themselves. The list must not be empty.
std::size_t lineIndex(const std::vector<double>& lines, double value) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (std::abs(lines[i] - value) < std::abs(lines[best] - value))
            best = i;
    return best;
}

} // namespace

GridEdit GridEdit::whole() {
    return GridEdit();
}

// The cells are copied as they stand, so cellZones must hold one row for each row size and one
// entry in it for each column size; everything else here indexes cells by line positions.
GridEdit GridEdit::fromGrid(const ZoneLayout::Grid& grid) {
    GridEdit edit;
    edit.m_columns = linesFromSizes(grid.columnSizes);
    edit.m_rows = linesFromSizes(grid.rowSizes);
    edit.m_cells = grid.cellZones;
    // A stored grid may hold a line with the same zones on both sides. Dropping it here gives
    // equal layouts equal grids, which the comparison of states for undo depends on.
    edit.dropUnusedLines();
    return edit;
}

// Every zone edge becomes a line, then each cell must belong to exactly one zone. Zones covering x
// 0 to 0.5 and 0.5 to 1 at full height give columns {0, 0.5, 1}, rows {0, 1} and cells {{0, 1}}.
std::optional<GridEdit> GridEdit::fromZones(const std::vector<Rect>& zones) {
    if (zones.empty())
        return std::nullopt;
    // The frame's own edges are always among the lines, so zones that stop short of the frame
    // leave a cell without an owner: a single zone ending at x = 0.9 fails on the cell from 0.9 to
    // 1.
    std::vector<double> xs{0, 1}, ys{0, 1};
    for (const Rect& zone : zones) {
        xs.insert(xs.end(), {zone.x, zone.maxX()});
        ys.insert(ys.end(), {zone.y, zone.maxY()});
    }
    GridEdit edit;
    edit.m_columns = distinctLines(std::move(xs));
    edit.m_rows = distinctLines(std::move(ys));
    // With 0 and 1 among the values, a line outside them can only come from a zone that reaches
    // past the frame.
    if (edit.m_columns.front() < -kSameLine || edit.m_columns.back() > 1 + kSameLine ||
        edit.m_rows.front() < -kSameLine || edit.m_rows.back() > 1 + kSameLine)
        return std::nullopt;
    edit.m_cells.assign(edit.m_rows.size() - 1,
                        std::vector<std::size_t>(edit.m_columns.size() - 1));
    for (std::size_t r = 0; r + 1 < edit.m_rows.size(); ++r) {
        for (std::size_t c = 0; c + 1 < edit.m_columns.size(); ++c) {
            // The centre lies well away from the cell's edges, so edges that differ by rounding
            // cannot put it in the wrong zone or in two at once.
            const Point centre{(edit.m_columns[c] + edit.m_columns[c + 1]) / 2,
                               (edit.m_rows[r] + edit.m_rows[r + 1]) / 2};
            std::optional<std::size_t> owner;
            // The search goes on after the first hit, because a second zone holding the same
            // centre is how an overlap shows.
            for (std::size_t zone = 0; zone < zones.size(); ++zone) {
                if (!zones[zone].containsHalfOpen(centre))
                    continue;
                if (owner)
                    return std::nullopt; // overlap
                owner = zone;
            }
            if (!owner)
                return std::nullopt; // gap
            edit.m_cells[r][c] = *owner;
        }
    }
    // The outer lines may be off by up to kSameLine after merging near-equal edges; they are put
    // back exactly on the frame.
    edit.m_columns.front() = edit.m_rows.front() = 0;
    edit.m_columns.back() = edit.m_rows.back() = 1;
    edit.dropUnusedLines();
    return edit;
}

ZoneLayout::Grid GridEdit::toGrid() const {
    // Rows come first in ZoneLayout::Grid, although the columns come first in this class.
    return ZoneLayout::Grid{sizesFromLines(m_rows), sizesFromLines(m_columns), m_cells};
}

// The count is the highest number plus one, which is right only while the numbers have no holes.
// Whatever takes a zone away must therefore renumber the rest.
std::size_t GridEdit::zoneCount() const {
    std::size_t count = 0;
    for (const auto& row : m_cells)
        for (std::size_t zone : row)
            count = std::max(count, zone + 1);
    return count;
}

// The smallest box around the zone's cells, which is the zone itself since each zone is a
// rectangle. It starts inside out so that the first cell found sets all four sides. The zone must
// exist: for an unused number the box stays inside out, with left past the last line.
GridEdit::Box GridEdit::box(std::size_t zone) const {
    Box found{m_cells.size(), m_columns.size(), 0, 0};
    for (std::size_t r = 0; r < m_cells.size(); ++r) {
        for (std::size_t c = 0; c < m_cells[r].size(); ++c) {
            if (m_cells[r][c] != zone)
                continue;
            found.top = std::min(found.top, r);
            found.left = std::min(found.left, c);
            found.bottom = std::max(found.bottom, r + 1);
            found.right = std::max(found.right, c + 1);
        }
    }
    return found;
}

Rect GridEdit::zone(std::size_t zone) const {
    const Box b = box(zone);
    return Rect{m_columns[b.left], m_rows[b.top], m_columns[b.right] - m_columns[b.left],
                m_rows[b.bottom] - m_rows[b.top]};
}

std::vector<Rect> GridEdit::zones() const {
    std::vector<Rect> all;
    for (std::size_t zone = 0; zone < zoneCount(); ++zone)
        all.push_back(this->zone(zone));
    return all;
}

// Swaps rows and columns; doing it twice restores the grid. Methods that work on a transposed grid
// must transpose it back on every way out.
void GridEdit::transpose() {
    std::swap(m_columns, m_rows);
    // The lines have been swapped by now, so m_rows.size() - 1 is the old number of columns, while
    // m_cells is still in the old order until it is replaced below.
    std::vector<std::vector<std::size_t>> cells(m_rows.size() - 1,
                                                std::vector<std::size_t>(m_columns.size() - 1));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            cells[r][c] = m_cells[c][r];
    m_cells = std::move(cells);
}

// Walks down each inner line and opens a segment where the cells on its two sides differ. In {{0,
// 1}, {2, 3}} both sides change at row 1, so the vertical line gives two segments, rows 0 to 1 and
// 1 to 2. In {{0, 1}, {0, 2}} zone 0 runs on past that row, so there is one segment over both
// rows, which has to move as a whole.
std::vector<GridEdit::Segment> GridEdit::segments() const {
    std::vector<Segment> found;
    // Vertical segments of this grid, then (transposed) its horizontal ones.
    GridEdit view = *this;
    for (SplitOrientation orientation :
         {SplitOrientation::vertical, SplitOrientation::horizontal}) {
        const auto& cells = view.m_cells;
        for (std::size_t line = 1; line + 1 < view.m_columns.size(); ++line) {
            bool open = false;
            std::size_t start = 0;
            // One step past the last row, where border is false, closes a segment that reaches the
            // frame's edge.
            for (std::size_t r = 0; r <= cells.size(); ++r) {
                const bool border = r < cells.size() && cells[r][line - 1] != cells[r][line];
                // Where borders cross on both sides, one splitter ends and the next begins.
                const bool crossing = border && open && r > start &&
                                      cells[r - 1][line - 1] != cells[r][line - 1] &&
                                      cells[r - 1][line] != cells[r][line];
                // Closing comes before opening, so that at a crossing one segment ends and the
                // next starts at the same row in a single step.
                if (open && (!border || crossing)) {
                    found.push_back(Segment{orientation, line, start, r});
                    open = false;
                }
                if (border && !open) {
                    open = true;
                    start = r;
                }
            }
        }
        // After the first pass the columns of view are this grid's rows, so the same walk finds
        // the horizontal segments and `line` counts row lines.
        view.transpose();
    }
    return found;
}

// The segment's line indexes the lines of its own orientation, but from and to index those of the
// other one. Indices go stale when lines are added or dropped, so a segment fits only the grid it
// was read from.
EditorSplitter GridEdit::splitter(const Segment& segment) const {
    if (segment.orientation == SplitOrientation::vertical)
        return EditorSplitter{segment.orientation, m_columns[segment.line], m_rows[segment.from],
                              m_rows[segment.to]};
    return EditorSplitter{segment.orientation, m_rows[segment.line], m_columns[segment.from],
                          m_columns[segment.to]};
}

// Returns the index of the line at x, adding it if there is none. With lines {0, 0.5, 1} and x =
// 0.25, x falls in column 0; the lines become {0, 0.25, 0.5, 1}, a row {0, 1} becomes {0, 0, 1},
// and 1 is returned. No zone changes its area, but the new line borders nothing until the caller
// reassigns cells. Indices of lines to its right move up one.
std::size_t GridEdit::insertColumnLine(double x) {
    const std::size_t near = lineIndex(m_columns, x);
    if (std::abs(m_columns[near] - x) <= kSameLine)
        return near;
    const std::size_t column =
        std::upper_bound(m_columns.begin(), m_columns.end(), x) - m_columns.begin() - 1;
    m_columns.insert(m_columns.begin() + column + 1, x);
    for (auto& row : m_cells)
        row.insert(row.begin() + column + 1, row[column]);
    return column + 1;
}

std::size_t GridEdit::insertRowLine(double y) {
    transpose();
    const std::size_t line = insertColumnLine(y);
    transpose();
    return line;
}

// A line is used if the cells on its two sides differ in at least one row. The first pass handles
// columns and the second rows; the two transposes together restore the orientation.
void GridEdit::dropUnusedLines() {
    for (int pass = 0; pass < 2; ++pass) {
        // Going from right to left, an erase shifts only lines already checked. With just the two
        // frame edges, size() - 2 is 0 and the loop does not run, so the edges are never dropped.
        for (std::size_t line = m_columns.size() - 2; line >= 1; --line) {
            const bool used = std::any_of(m_cells.begin(), m_cells.end(), [&](const auto& row) {
                return row[line - 1] != row[line];
            });
            if (!used) {
                m_columns.erase(m_columns.begin() + line);
                for (auto& row : m_cells)
                    row.erase(row.begin() + line);
            }
        }
        transpose();
    }
}

// Each number goes down by the count of removed numbers below it: with 1 and 3 removed, 0 stays, 2
// becomes 1 and 4 becomes 2. The removed numbers must already be gone from the cells, or a
// leftover 1 would stay 1 and fall together with the old 2.
void GridEdit::renumberWithout(std::vector<std::size_t> removed) {
    std::sort(removed.begin(), removed.end());
    for (auto& row : m_cells)
        for (std::size_t& zone : row)
            zone -= std::lower_bound(removed.begin(), removed.end(), zone) - removed.begin();
}

EditOutcome GridEdit::split(std::size_t zone, double position, SplitOrientation orientation,
                            MinimumSize minimum) {
    if (orientation == SplitOrientation::horizontal) {
        transpose();
        // The minimum's sides swap with the axes. The outcome is held so that the grid is turned
        // back after a refusal too.
        const EditOutcome outcome =
            split(zone, position, SplitOrientation::vertical, {minimum.height, minimum.width});
        transpose();
        return outcome;
    }
    // A line this near another goes onto it: the stored format holds no sliver between them.
    const std::size_t near = lineIndex(m_columns, position);
    if (std::abs(m_columns[near] - position) < kMinLineGap)
        position = m_columns[near];
    const Rect area = this->zone(zone);
    // Both parts must keep the minimum width. A zone from 0 to 0.5 with a minimum of 0.1 cannot be
    // split at 0.45, which would leave 0.05 on the right. The kSameLine slack lets a part of
    // exactly the minimum pass despite rounding.
    if (position - area.x < minimum.width - kSameLine ||
        area.maxX() - position < minimum.width - kSameLine)
        return EditRefusal::belowMinimumSize;
    if (zoneCount() >= ZoneLayout::kMaxZones)
        return EditRefusal::tooManyZones;
    // A split along a line that other zones already use adds no line, so it is allowed even when
    // the grid has as many as it may have.
    const bool newLine = std::abs(m_columns[lineIndex(m_columns, position)] - position) > kSameLine;
    if (newLine && m_columns.size() - 1 >= ZoneLayout::kMaxGridLines)
        return EditRefusal::tooManyLines;
    // All the refusals lie above this point; from here on the grid changes.
    const std::size_t line = insertColumnLine(position);
    // The box is read after the insertion, because the new line shifts the cell indices.
    const Box b = box(zone);
    // Later numbers move up before the new part gets its number, so zone + 1 is free by then.
    // Splitting zone 0 of {0, 1} gives the cells {0, 0, 1}, then {0, 0, 2}, then {0, 1, 2}.
    for (auto& row : m_cells)
        for (std::size_t& cell : row)
            if (cell > zone)
                ++cell;
    for (std::size_t r = b.top; r < b.bottom; ++r)
        for (std::size_t c = line; c < b.right; ++c)
            m_cells[r][c] = zone + 1;
    return {};
}

// The frame's edges count as lines too, and on a tie the lower line wins. A splitter being moved
// passes its own line as `ignoring`; otherwise a short move would be pulled straight back to where
// it began.
double GridEdit::nearestLine(double position, SplitOrientation orientation,
                             std::optional<double> ignoring) const {
    const auto& lines = orientation == SplitOrientation::vertical ? m_columns : m_rows;
    std::optional<double> nearest;
    for (double line : lines)
        if (!(ignoring && std::abs(line - *ignoring) <= kSameLine) &&
            std::abs(line - position) < kMinLineGap &&
            (!nearest || std::abs(line - position) < std::abs(*nearest - position)))
            nearest = line;
    return nearest.value_or(position);
}

// The thinnest column or row of the grid; 1 when there are no inner lines.
double GridEdit::smallestLineGap() const {
    double smallest = 1;
    for (const auto* lines : {&m_columns, &m_rows})
        for (std::size_t i = 1; i < lines->size(); ++i)
            smallest = std::min(smallest, (*lines)[i] - (*lines)[i - 1]);
    return smallest;
}

std::pair<double, double> GridEdit::segmentRange(const Segment& segment,
                                                 MinimumSize minimum) const {
    if (segment.orientation == SplitOrientation::horizontal) {
        // This method is const, so the transposing is done on a copy.
        GridEdit view = *this;
        view.transpose();
        return view.segmentRange(
            {SplitOrientation::vertical, segment.line, segment.from, segment.to},
            {minimum.height, minimum.width});
    }
    // Each row along the segment may have other zones beside it, and the tightest limits win.
    // Between a zone from 0 to 0.5 and one from 0.5 to 1, a minimum of 0.1 gives 0.1 to 0.9. If
    // the two zones are together narrower than two minimums, low comes out above high, and the
    // caller has to check for that.
    double low = 0, high = 1;
    for (std::size_t r = segment.from; r < segment.to; ++r) {
        low = std::max(low, m_columns[box(m_cells[r][segment.line - 1]).left] + minimum.width);
        high = std::min(high, m_columns[box(m_cells[r][segment.line]).right] - minimum.width);
    }
    return {low, high};
}

void GridEdit::moveSegment(const Segment& segment, double position) {
    if (segment.orientation == SplitOrientation::horizontal) {
        transpose();
        moveSegment({SplitOrientation::vertical, segment.line, segment.from, segment.to}, position);
        transpose();
        return;
    }
    // The position is kept rather than the index, because a line inserted to the left shifts the
    // old line's index by one.
    const double from = m_columns[segment.line];
    const std::size_t moved = insertColumnLine(position);
    const std::size_t old = lineIndex(m_columns, from);
    // The cells between the old and new line go to the zone that grows. Moving the border of {0,
    // 1} from 0.5 to 0.25 first gives columns {0, 0.25, 0.5, 1} and cells {0, 0, 1}; the middle
    // cell then goes to the right zone, {0, 1, 1}, and the line at 0.5 is dropped.
    for (std::size_t r = segment.from; r < segment.to; ++r) {
        const std::size_t left = m_cells[r][old - 1], right = m_cells[r][old];
        for (std::size_t c = std::min(old, moved); c < std::max(old, moved); ++c)
            m_cells[r][c] = moved > old ? left : right;
    }
    // The old line goes only if no other segment still lies on it.
    dropUnusedLines();
}

EditOutcome GridEdit::merge(std::vector<std::size_t> zones) {
    // Sorted and without repeats, a zone listed twice counts once, the binary search below works,
    // and the front is the lowest number, which the merged zone keeps.
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    if (zones.size() < 2)
        return EditRefusal::tooFewZones;
    Box all = box(zones.front());
    for (std::size_t zone : zones) {
        const Box b = box(zone);
        all = Box{std::min(all.top, b.top), std::min(all.left, b.left),
                  std::max(all.bottom, b.bottom), std::max(all.right, b.right)};
    }
    // The zones form a rectangle exactly when the box around them holds no cell of another zone.
    // This is checked in full before a cell is changed.
    for (std::size_t r = all.top; r < all.bottom; ++r)
        for (std::size_t c = all.left; c < all.right; ++c)
            if (!std::binary_search(zones.begin(), zones.end(), m_cells[r][c]))
                return EditRefusal::notARectangle;
    for (std::size_t r = all.top; r < all.bottom; ++r)
        for (std::size_t c = all.left; c < all.right; ++c)
            m_cells[r][c] = zones.front();
    // The lowest number stays in use and the others go: merging 1 and 3 of five zones leaves 0, 1
    // and 2 and turns 4 into 3.
    renumberWithout({zones.begin() + 1, zones.end()});
    dropUnusedLines();
    return {};
}

// One entry per cell along the edge, repeats included, in step with the box: entry i belongs to
// row top + i, or column left + i. remove() relies on this to hand over cells row by row or column
// by column.
std::vector<std::size_t> GridEdit::zonesBeyond(const Box& b, ZoneDirection direction) const {
    const std::size_t rows = m_cells.size(), columns = m_columns.size() - 1;
    std::vector<std::size_t> beyond;
    switch (direction) {
    case ZoneDirection::left:
    case ZoneDirection::right: {
        if (direction == ZoneDirection::left ? b.left == 0 : b.right == columns)
            break;
        const std::size_t c = direction == ZoneDirection::left ? b.left - 1 : b.right;
        for (std::size_t r = b.top; r < b.bottom; ++r)
            beyond.push_back(m_cells[r][c]);
        break;
    }
    case ZoneDirection::up:
    case ZoneDirection::down: {
        if (direction == ZoneDirection::up ? b.top == 0 : b.bottom == rows)
            break;
        const std::size_t r = direction == ZoneDirection::up ? b.top - 1 : b.bottom;
        for (std::size_t c = b.left; c < b.right; ++c)
            beyond.push_back(m_cells[r][c]);
        break;
    }
    }
    return beyond;
}

std::optional<std::size_t> GridEdit::wholeNeighbour(std::size_t zone,
                                                    ZoneDirection direction) const {
    const Box b = box(zone);
    // If every cell beyond the edge has the same number, a single zone covers the edge. It may
    // still be longer: beside a full-height zone, the upper of two stacked zones has one neighbour
    // there but does not share its whole side, so the extents are compared too.
    const std::vector<std::size_t> beyond = zonesBeyond(b, direction);
    if (beyond.empty() || std::count(beyond.begin(), beyond.end(), beyond.front()) !=
                              static_cast<std::ptrdiff_t>(beyond.size()))
        return std::nullopt;
    // Sharing the whole edge means also not reaching past it.
    const Box n = box(beyond.front());
    const bool level = direction == ZoneDirection::left || direction == ZoneDirection::right
                           ? n.top == b.top && n.bottom == b.bottom
                           : n.left == b.left && n.right == b.right;
    return level ? std::optional(beyond.front()) : std::nullopt;
}

EditOutcome GridEdit::remove(std::size_t zone) {
    if (zoneCount() < 2)
        return EditRefusal::lastZone;
    constexpr ZoneDirection kOrder[] = {ZoneDirection::left, ZoneDirection::up,
                                        ZoneDirection::right, ZoneDirection::down};
    // The box, like the list of zones beyond it, is taken before cells change hands, since
    // afterwards the removed zone has no cells to find.
    const Box b = box(zone);
    // Row by row (or column by column) the zone's cells go to the zone beyond that side.
    const auto giveAcross = [&](ZoneDirection direction, const std::vector<std::size_t>& beyond) {
        const bool across = direction == ZoneDirection::left || direction == ZoneDirection::right;
        for (std::size_t r = b.top; r < b.bottom; ++r)
            for (std::size_t c = b.left; c < b.right; ++c)
                m_cells[r][c] = beyond[across ? r - b.top : c - b.left];
        renumberWithout({zone});
        dropUnusedLines();
    };
    // All four sides are tried for a single whole neighbour before any side with several zones is
    // considered, so a whole neighbour below wins over two zones on the left.
    for (ZoneDirection direction : kOrder) {
        if (wholeNeighbour(zone, direction)) {
            giveAcross(direction, zonesBeyond(b, direction));
            return {};
        }
    }
    // The zones along one side, each growing straight across, when none of them reaches past
    // the zone's edge (else it would stop being a rectangle).
    for (ZoneDirection direction : kOrder) {
        // For example, a full-height zone on the left with two stacked zones to its right: both
        // lie within its height, so each grows left over its own rows. In a pinwheel of five
        // zones, each neighbour of the middle one reaches past it, so the middle one cannot be
        // removed.
        const std::vector<std::size_t> beyond = zonesBeyond(b, direction);
        const bool across = direction == ZoneDirection::left || direction == ZoneDirection::right;
        const bool fits =
            !beyond.empty() && std::all_of(beyond.begin(), beyond.end(), [&](auto id) {
                const Box n = box(id);
                return across ? n.top >= b.top && n.bottom <= b.bottom
                              : n.left >= b.left && n.right <= b.right;
            });
        if (fits) {
            giveAcross(direction, beyond);
            return {};
        }
    }
    return EditRefusal::noWholeNeighbour;
}

// Both replacements happen in one pass, so a cell already swapped is not swapped back. Equal
// numbers change nothing.
void GridEdit::swapNumbers(std::size_t a, std::size_t b) {
    for (auto& row : m_cells)
        for (std::size_t& zone : row)
            zone = zone == a ? b : zone == b ? a : zone;
}
