// GridEdit: a grid layout as the editor changes it: the positions of its lines (0 to 1, both
// frame edges included) and the zone of every cell. Every operation keeps each zone one rectangle
// of cells, the numbers running from 0 without holes, and no line that borders no zone.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zoneeditor/EditOutcome.h"
#include "logic/zoneeditor/EditorSplitter.h"
#include "logic/zoneeditor/FractionSize.h"
#include "logic/zones/ZoneLayout.h"
#include "logic/zones/ZoneNeighbours.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class GridEdit {
public:
    using MinimumSize = FractionSize;
    // A splitter as cells: the border on line `line` (an index into the lines of its
    // orientation) between cells `from` and `to` along it.
    struct Segment {
        SplitOrientation orientation = SplitOrientation::vertical;
        std::size_t line = 0;
        std::size_t from = 0;
        std::size_t to = 0;
        bool operator==(const Segment&) const = default;
    };

    // One zone filling the frame.
    static GridEdit whole();
    static GridEdit fromGrid(const ZoneLayout::Grid& grid);
    // The grid whose zones are these, numbered in this order, when they tile the frame without
    // gaps or overlaps; none otherwise.
    static std::optional<GridEdit> fromZones(const std::vector<Rect>& zones);
    ZoneLayout::Grid toGrid() const;

    std::size_t zoneCount() const;
    std::vector<Rect> zones() const;
    Rect zone(std::size_t zone) const;
    // Vertical splitters left to right, then horizontal ones top to bottom; along one line in
    // order.
    std::vector<Segment> segments() const;
    EditorSplitter splitter(const Segment& segment) const;

    // A new line through the zone at `position` (x for a vertical line, y for a horizontal one);
    // the part right of or below it becomes the zone numbered next, later numbers move up one.
    EditOutcome split(std::size_t zone, double position, SplitOrientation orientation,
                      MinimumSize minimum);
    // Lines nearer than this become one: the stored format holds no zone thinner than
    // ZoneLayout::kMinZoneSize, and no editor minimum is this small.
    static constexpr double kMinLineGap = 2 * ZoneLayout::kMinZoneSize;
    // The existing line of that orientation within kMinLineGap of the position (other than the
    // one at `ignoring`), or the position.
    double nearestLine(double position, SplitOrientation orientation,
                       std::optional<double> ignoring = std::nullopt) const;
    double smallestLineGap() const;
    // Where the segment may go with the zones on both of its sides kept at the minimum size.
    std::pair<double, double> segmentRange(const Segment& segment, MinimumSize minimum) const;
    // Moves it to `position`, which must be within its range.
    void moveSegment(const Segment& segment, double position);
    // The zones become one, numbered as the lowest of them, when together they are a rectangle.
    EditOutcome merge(std::vector<std::size_t> zones);
    // The zone's cells go to the neighbour sharing its whole edge (the left one, else above,
    // right, below); failing that to the zones of the first side in that order that together
    // cover its edge without reaching past it, each growing across. Its number goes; later
    // numbers move down one.
    EditOutcome remove(std::size_t zone);
    // The one zone sharing the zone's whole edge on that side, if there is one.
    std::optional<std::size_t> wholeNeighbour(std::size_t zone, ZoneDirection direction) const;
    void swapNumbers(std::size_t a, std::size_t b);

    const std::vector<double>& columnLines() const { return m_columns; }
    const std::vector<double>& rowLines() const { return m_rows; }

    bool operator==(const GridEdit&) const = default;

private:
    struct Box {
        std::size_t top = 0, left = 0, bottom = 0, right = 0; // cells, half-open
    };
    Box box(std::size_t zone) const;
    // The zone of each cell just beyond the box's edge on that side, along the edge; none at the
    // frame's edge.
    std::vector<std::size_t> zonesBeyond(const Box& box, ZoneDirection direction) const;
    std::size_t insertColumnLine(double x);
    std::size_t insertRowLine(double y);
    void dropUnusedLines();
    // Takes the numbers out of use and closes the holes they leave.
    void renumberWithout(std::vector<std::size_t> removed);
    void transpose();

    std::vector<double> m_columns{0, 1};
    std::vector<double> m_rows{0, 1};
    std::vector<std::vector<std::size_t>> m_cells{{0}};
};
