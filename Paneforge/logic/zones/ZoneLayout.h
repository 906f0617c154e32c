// ZoneLayout: a named set of zones, rectangles in fractions of a monitor's visible frame with the
// origin at its top-left corner and y growing down (as every layout editor and file draws them).
// A grid keeps its rows, columns and cell map so its splitters can be edited; a canvas is free
// rectangles that may overlap; Classic has no zones and means "use the targets". Zones are held
// in their number order: zone 1 first.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/support/Expected.h"

#include <cstddef>
#include <string>
#include <vector>

enum class LayoutKind { classic, grid, canvas };

class ZoneLayout {
public:
    struct Grid {
        // Fractions of the visible frame, top to bottom and left to right; each list sums to 1.
        std::vector<double> rowSizes;
        std::vector<double> columnSizes;
        // Row by row, the number (from 0) of the zone each cell belongs to. A zone's cells form
        // one rectangle; every number from 0 to the largest is used.
        std::vector<std::vector<std::size_t>> cellZones;
        bool operator==(const Grid&) const = default;
    };

    // Far beyond any layout a person draws; more is damage or a hostile file.
    static constexpr std::size_t kMaxZones = 128;
    static constexpr std::size_t kMaxGridLines = 32;
    // A zone narrower or lower than this (a thousandth of the frame) is taken for a mistake.
    static constexpr double kMinZoneSize = 0.001;

    static ZoneLayout classic(std::string name);
    // The zones are numbered by the cell map. Sizes must add up to 1 within a millionth (files
    // round them); the last row and column end on the frame's edge whatever the rounding.
    static Expected<ZoneLayout> grid(std::string name, Grid grid);
    // The zones are numbered in reading order (top to bottom, then left to right) unless
    // `keepOrder`, when the list's order is the numbering.
    static Expected<ZoneLayout> canvas(std::string name, std::vector<Rect> zones,
                                       bool keepOrder = false);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    LayoutKind kind() const { return m_kind; }
    // Classic: the drag, the keys and the command line use the targets as they always did.
    bool usesTargets() const { return m_kind == LayoutKind::classic; }
    const std::vector<Rect>& zones() const { return m_zones; }
    // The grid's rows, columns and cell map; empty for any other kind.
    const Grid& gridLines() const { return m_grid; }
    // Whether the canvas's numbering is its own rather than reading order.
    bool hasOwnOrder() const { return m_ownOrder; }

    bool operator==(const ZoneLayout&) const = default;

private:
    ZoneLayout() = default;

    std::string m_name;
    LayoutKind m_kind = LayoutKind::classic;
    std::vector<Rect> m_zones;
    Grid m_grid;
    bool m_ownOrder = false;
};
