// ZoneEditSession: each operation works on a copy of the state and takes it only when it was not
// refused, so a refusal changes nothing; a copy equal to the state is no step.
#include "logic/zoneeditor/ZoneEditSession.h"

#include "logic/zoneeditor/EdgeSnapping.h"
#include "logic/zoneeditor/ZoneAccessibleName.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions this close are the same place (far below a pixel).
constexpr double kSamePlace = 1e-9;
// A canvas zone moves this far for an arrow alone (logical pixels).
constexpr double kCanvasStepLogicalPixels = 10;
// The coarse step for a splitter, as a part of the frame's width or height: one hundredth per
// press.
constexpr double kSplitterStepFraction = 0.01;
// Width and height of a zone added without a given area, unless the minimum size is larger.
constexpr double kNewZoneFraction = 0.25;

bool isHorizontalMove(ZoneDirection direction) {
    return direction == ZoneDirection::left || direction == ZoneDirection::right;
}

// Fractions grow to the right and downward, so left and up are negative.
double sign(ZoneDirection direction) {
    return direction == ZoneDirection::left || direction == ZoneDirection::up ? -1 : 1;
}

} // namespace

ZoneEditSession::ZoneEditSession(ZoneLayout start, EditorFrame frame)
    : m_frame(frame)
    , m_name(start.name())
    , m_startLayout(start) {
    // A classic layout has no grid or canvas to load and leaves the state at its defaults. Only
    // the form matching the kind is filled in; m_state.kind says which of the two counts.
    switch (start.kind()) {
    case LayoutKind::classic:
        break;
    case LayoutKind::grid:
        m_state.grid = GridEdit::fromGrid(start.gridLines());
        break;
    case LayoutKind::canvas:
        m_state.kind = LayoutKind::canvas;
        m_state.canvas = CanvasEdit(start.zones());
        break;
    }
    // Copied once the state is complete, so that it holds exactly what the editor opened with.
    m_start = m_state;
}

FractionSize ZoneEditSession::minimum() const {
    return {m_frame.minimumWidth(), m_frame.minimumHeight()};
}

// No distance at all, rather than a distance of zero, stands for snapping being off.
std::optional<FractionSize> ZoneEditSession::snapDistance(Snapping snapping) const {
    if (snapping == Snapping::off)
        return std::nullopt;
    return FractionSize{m_frame.snapWidth(), m_frame.snapHeight()};
}

// The position in the list is the index other methods take; the number shown to the user is one
// higher.
std::vector<EditorZone> ZoneEditSession::zones() const {
    const std::vector<Rect> areas =
        m_state.kind == LayoutKind::grid ? m_state.grid.zones() : m_state.canvas.zones();
    std::vector<EditorZone> zones;
    for (std::size_t i = 0; i < areas.size(); ++i)
        zones.push_back(EditorZone{areas[i], i + 1});
    return zones;
}

std::vector<EditorSplitter> ZoneEditSession::splitters() const {
    std::vector<EditorSplitter> splitters;
    // Canvas zones share no borders, so there is nothing to drag between them. With the grid,
    // splitters keep the order of segments(), and moveSplitter relies on both having the same
    // indices.
    if (m_state.kind != LayoutKind::grid)
        return splitters;
    for (const GridEdit::Segment& segment : m_state.grid.segments())
        splitters.push_back(m_state.grid.splitter(segment));
    return splitters;
}

std::optional<std::size_t> ZoneEditSession::zoneAt(Point point) const {
    const std::vector<EditorZone> all = zones();
    // Canvas zones may overlap, and going from the last to the first lets the highest number win.
    // The decrement inside the condition lets the unsigned index reach 0 without wrapping round.
    for (std::size_t i = all.size(); i-- > 0;) {
        const Rect& a = all[i].area;
        // The frame's right and bottom edges belong to the zones along them.
        if (point.x >= a.x && point.y >= a.y && (point.x < a.maxX() || a.maxX() >= 1) &&
            (point.y < a.maxY() || a.maxY() >= 1) && point.x <= 1 && point.y <= 1)
            return i;
    }
    return std::nullopt;
}

// The nearest splitter within reach whose stretch covers the point; on a tie the first one stays.
std::optional<std::size_t> ZoneEditSession::splitterAt(Point point, double reachPixels) const {
    const std::vector<EditorSplitter> all = splitters();
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool vertical = all[i].orientation == SplitOrientation::vertical;
        const double across = vertical ? point.x : point.y, along = vertical ? point.y : point.x;
        // Reach is measured in pixels because a fraction means different lengths on the two axes:
        // 0.01 is 19.2 pixels across a width of 1920 but 10.8 across a height of 1080.
        const double pixels =
            std::abs(across - all[i].position) * (vertical ? m_frame.width : m_frame.height);
        if (pixels <= reachPixels && along >= all[i].start && along <= all[i].end &&
            (!best || pixels < bestDistance)) {
            best = i;
            bestDistance = pixels;
        }
    }
    return best;
}

std::vector<std::size_t> ZoneEditSession::zonesAcross(Point from, Point to) const {
    // The drag may go in any direction, so the corners are put in order first.
    const Rect swept{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                     std::abs(to.y - from.y)};
    std::vector<std::size_t> touched;
    const std::vector<EditorZone> all = zones();
    // A zone's right and bottom edges do not count, while its left and top ones do. A click
    // without movement at x = 0.5, on the border of two zones, therefore touches only the right
    // one.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Rect& a = all[i].area;
        if (swept.x < a.maxX() && swept.maxX() >= a.x && swept.y < a.maxY() && swept.maxY() >= a.y)
            touched.push_back(i);
    }
    return touched;
}

Expected<ZoneLayout> ZoneEditSession::result() const {
    // Untouched, it is saved as it came, to the last bit of its sizes.
    if (!hasChanges())
        return m_startLayout;
    if (m_state.kind == LayoutKind::grid)
        return ZoneLayout::grid(m_name, m_state.grid.toGrid());
    // Stored in reading order when the numbers are that order, so an untouched canvas is saved
    // as it was read.
    auto inReadingOrder = ZoneLayout::canvas(m_name, m_state.canvas.zones());
    if (inReadingOrder && inReadingOrder.value().zones() == m_state.canvas.zones())
        return inReadingOrder;
    // Reached when the first form failed or would have changed the order of the zones, which the
    // user sees as their numbers.
    return ZoneLayout::canvas(m_name, m_state.canvas.zones(), true);
}

// The oldest step falls off once the history is full. A new change also ends the way forward,
// since the states in m_redo no longer follow from the present one.
void ZoneEditSession::record(State before) {
    m_undo.push_back(std::move(before));
    while (m_undo.size() > kHistorySteps)
        m_undo.pop_front();
    m_redo.clear();
}

// Operations that change the layout go through here, so refusals, unchanged states, history and
// focus are handled in one place. The change gets a copy and may leave it half edited when it
// refuses, because the copy is then thrown away.
EditOutcome ZoneEditSession::apply(const std::function<EditOutcome(State&)>& change) {
    State changed = m_state;
    const EditOutcome outcome = change(changed);
    if (!outcome || changed == m_state)
        return outcome;
    // During a drag the many small changes are not recorded one by one; endDrag() records the
    // state from before the drag as a single step.
    if (!m_dragStart)
        record(m_state);
    m_state = std::move(changed);
    // The change may have left fewer zones or splitters than the focus index assumes.
    keepFocusValid();
    return outcome;
}

EditOutcome ZoneEditSession::undo() {
    return travel(m_undo, m_redo, EditRefusal::nothingToUndo);
}

EditOutcome ZoneEditSession::redo() {
    return travel(m_redo, m_undo, EditRefusal::nothingToRedo);
}

// Undo and redo are the same move with the two histories exchanged: the present state goes onto
// one and the newest of the other takes its place. With an empty history nothing changes.
EditOutcome ZoneEditSession::travel(std::deque<State>& from, std::deque<State>& to,
                                    EditRefusal whenEmpty) {
    if (from.empty())
        return whenEmpty;
    to.push_back(std::move(m_state));
    m_state = std::move(from.back());
    from.pop_back();
    keepFocusValid();
    return {};
}

// From here until endDrag(), apply() changes the state without recording steps.
void ZoneEditSession::beginDrag() {
    m_dragStart = m_state;
}

// A drag that ends where it began leaves no step. Without a beginDrag() before it, this does
// nothing.
void ZoneEditSession::endDrag() {
    if (m_dragStart && !(*m_dragStart == m_state))
        record(std::move(*m_dragStart));
    m_dragStart.reset();
}

EditOutcome ZoneEditSession::switchTo(LayoutKind kind) {
    // Asking for the present kind, or for classic, succeeds without a change and so leaves no step
    // either.
    return apply([&](State& state) -> EditOutcome {
        if (kind == state.kind || kind == LayoutKind::classic)
            return {};
        if (kind == LayoutKind::canvas) {
            // The zones are handed over in number order, so each keeps its number.
            state.canvas = CanvasEdit(state.grid.zones());
        } else {
            // Only zones that cover the frame without gaps or overlaps can become a grid; the
            // canvas stays as it is otherwise.
            auto grid = GridEdit::fromZones(state.canvas.zones());
            if (!grid)
                return EditRefusal::notATiling;
            // Lines include both frame edges, so one less is the number of columns or rows. Many
            // canvas zones with slightly different edges can exceed the limit although they tile
            // the frame.
            if (grid->columnLines().size() - 1 > ZoneLayout::kMaxGridLines ||
                grid->rowLines().size() - 1 > ZoneLayout::kMaxGridLines)
                return EditRefusal::tooManyLines;
            state.grid = std::move(*grid);
        }
        state.kind = kind;
        return {};
    });
}

double ZoneEditSession::snappedLine(double position, SplitOrientation orientation,
                                    std::optional<std::size_t> moving, Snapping snapping) const {
    const auto snap = snapDistance(snapping);
    if (!snap)
        return position;
    // Other splitters' lines first, so that on a tie the line goes to them.
    std::vector<double> candidates;
    const std::vector<EditorSplitter> all = splitters();
    // The splitter being moved is left out, or it would snap to its own line. For a new split
    // `moving` is empty, and an empty optional differs from every index, so all splitters count.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i != moving && all[i].orientation == orientation)
            candidates.push_back(all[i].position);
    const auto marks = EdgeSnapping::divisions(kSnapDivisions);
    candidates.insert(candidates.end(), marks.begin(), marks.end());
    const bool vertical = orientation == SplitOrientation::vertical;
    return EdgeSnapping::nearest(position, candidates, vertical ? snap->width : snap->height)
        .value_or(position);
}

EditOutcome ZoneEditSession::split(std::size_t zone, Point at, SplitOrientation orientation,
                                   Snapping snapping) {
    if (!hasZone(zone))
        return EditRefusal::noSuchZone;
    if (m_state.kind != LayoutKind::grid)
        return EditRefusal::gridOnly;
    // Only the coordinate across the new line matters; the other just showed which zone was meant.
    double position = orientation == SplitOrientation::vertical ? at.x : at.y;
    position = snappedLine(position, orientation, std::nullopt, snapping);
    return apply(
        [&](State& state) { return state.grid.split(zone, position, orientation, minimum()); });
}

EditOutcome ZoneEditSession::moveSplitter(std::size_t splitter, double position,
                                          Snapping snapping) {
    if (m_state.kind != LayoutKind::grid)
        return EditRefusal::gridOnly;
    const std::vector<GridEdit::Segment> segments = m_state.grid.segments();
    if (splitter >= segments.size())
        return EditRefusal::nothingFocused;
    const GridEdit::Segment segment = segments[splitter];
    const EditorSplitter line = m_state.grid.splitter(segment);
    position = snappedLine(position, segment.orientation, splitter, snapping);
    const auto [low, high] = m_state.grid.segmentRange(segment, minimum());
    // Low above high means the zones on the two sides have no room for two minimum sizes, so no
    // place for the splitter would do.
    if (low > high + kSamePlace)
        return EditRefusal::belowMinimumSize;
    double target = std::clamp(position, low, high);
    // Next to another line it goes onto that line, when the zones beside it allow.
    target = m_state.grid.nearestLine(target, segment.orientation, line.position);
    // Joining a nearby line can carry the target a little out of the range, and a zone would then
    // fall below its minimum.
    if (target < low - kSamePlace || target > high + kSamePlace)
        return EditRefusal::belowMinimumSize;
    // The splitter would stay where it is. That is fine if this is what was asked; otherwise the
    // minimum size held it back. With a splitter at 0.1 and a lowest place of 0.1, asking for 0.05
    // is clamped to 0.1 and refused, so the user learns why nothing moved.
    if (std::abs(target - line.position) <= kSamePlace)
        return std::abs(position - line.position) <= kSamePlace
                   ? EditOutcome()
                   : EditOutcome(EditRefusal::belowMinimumSize);
    // Noted before the move, because afterwards the same index may belong to another splitter.
    const bool wasFocused =
        m_focus.kind == EditorFocus::Kind::splitter && m_focus.index == splitter;
    const EditOutcome outcome = apply([&](State& state) -> EditOutcome {
        // The gap is compared with the one before, so a grid that already has a narrower gap can
        // still be edited as long as the move does not narrow it further.
        const double gapBefore = state.grid.smallestLineGap();
        state.grid.moveSegment(segment, target);
        // Off a line other splitters still use, by less than the gap the format needs.
        if (state.grid.smallestLineGap() < std::min(gapBefore, GridEdit::kMinLineGap))
            return EditRefusal::belowMinimumSize;
        // A splitter that leaves other splitters on its old line needs a line of its own.
        if (state.grid.columnLines().size() - 1 > ZoneLayout::kMaxGridLines ||
            state.grid.rowLines().size() - 1 > ZoneLayout::kMaxGridLines)
            return EditRefusal::tooManyLines;
        return {};
    });
    if (wasFocused) {
        // The same border, now on its new line (its place in the order may have changed).
        const std::vector<EditorSplitter> now = splitters();
        // The ends only need to overlap the old ones: on its new line the border may have joined
        // another into one longer splitter.
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i].orientation == line.orientation &&
                std::abs(now[i].position - target) <= kSamePlace && now[i].start < line.end &&
                now[i].end > line.start) {
                m_focus = EditorFocus{EditorFocus::Kind::splitter, i};
                break;
            }
    }
    return outcome;
}

EditOutcome ZoneEditSession::merge(std::vector<std::size_t> zones) {
    // An empty list passes this test; in a grid it is then refused as too few zones.
    if (!std::all_of(zones.begin(), zones.end(), [&](std::size_t z) { return hasZone(z); }))
        return EditRefusal::noSuchZone;
    if (m_state.kind != LayoutKind::grid)
        return EditRefusal::gridOnly;
    return apply([&](State& state) { return state.grid.merge(zones); });
}

EditOutcome ZoneEditSession::removeZone(std::size_t zone) {
    if (!hasZone(zone))
        return EditRefusal::noSuchZone;
    return apply([&](State& state) {
        return state.kind == LayoutKind::grid ? state.grid.remove(zone) : state.canvas.remove(zone);
    });
}

EditOutcome ZoneEditSession::addZone() {
    // Centred in the frame: a width of 0.25 gives a left edge of 0.375 and a right edge of 0.625.
    // A larger minimum size takes the place of the quarter.
    const double width = std::max(kNewZoneFraction, m_frame.minimumWidth());
    const double height = std::max(kNewZoneFraction, m_frame.minimumHeight());
    return addZone(Rect{(1 - width) / 2, (1 - height) / 2, width, height});
}

EditOutcome ZoneEditSession::addZone(Rect area) {
    if (m_state.kind != LayoutKind::canvas)
        return EditRefusal::canvasOnly;
    const EditOutcome outcome =
        apply([&](State& state) { return state.canvas.add(area, minimum()); });
    // The new zone is the last in the list. The focus moves only on success, so a refusal leaves
    // it where it was.
    if (outcome)
        focusZone(m_state.canvas.zones().size() - 1);
    return outcome;
}

EditOutcome ZoneEditSession::moveZone(std::size_t zone, Point topLeft, Snapping snapping) {
    if (!hasZone(zone))
        return EditRefusal::noSuchZone;
    if (m_state.kind != LayoutKind::canvas)
        return EditRefusal::canvasOnly;
    // Moving has no refusal of its own; if the zone ends up where it was, apply() sees an equal
    // state and records nothing.
    return apply([&](State& state) {
        state.canvas.move(zone, topLeft, snapDistance(snapping));
        return EditOutcome();
    });
}

EditOutcome ZoneEditSession::resizeZone(std::size_t zone, ZoneEdges edges, Point to,
                                        Snapping snapping) {
    if (!hasZone(zone))
        return EditRefusal::noSuchZone;
    if (m_state.kind != LayoutKind::canvas)
        return EditRefusal::canvasOnly;
    // This reports success even when the minimum size kept the zone from changing. resizeFocused()
    // compares the states itself to notice that.
    return apply([&](State& state) {
        state.canvas.resize(zone, edges, to, minimum(), snapDistance(snapping));
        return EditOutcome();
    });
}

EditOutcome ZoneEditSession::swapNumbers(std::size_t a, std::size_t b) {
    if (!hasZone(a) || !hasZone(b))
        return EditRefusal::noSuchZone;
    return apply([&](State& state) {
        if (state.kind == LayoutKind::grid)
            state.grid.swapNumbers(a, b);
        else
            state.canvas.swapNumbers(a, b);
        return EditOutcome();
    });
}

ZonePanel ZoneEditSession::panel(std::size_t zone) const {
    if (!hasZone(zone))
        return {};
    // The same area twice, in percent of the frame and in pixels. An unknown zone gives a default
    // panel.
    const Rect area = zones()[zone].area;
    return ZonePanel{Rect{area.x * 100, area.y * 100, area.width * 100, area.height * 100},
                     m_frame.toPixels(area)};
}

EditOutcome ZoneEditSession::setZoneArea(std::size_t zone, Rect area) {
    if (!hasZone(zone))
        return EditRefusal::noSuchZone;
    if (m_state.kind == LayoutKind::canvas)
        return apply([&](State& state) {
            state.canvas.set(zone, area, minimum());
            return EditOutcome();
        });
    // Each edge of the zone in turn: every splitter along it goes as near the new edge as it
    // can; one drag step for all of them.
    const bool dragging = m_dragStart.has_value();
    // If a drag is already under way, these moves become part of it; starting another would
    // overwrite the state its undo step goes back to.
    if (!dragging)
        beginDrag();
    // In the order left, right, top, bottom. In a grid of two equal columns, asking for zone 0 to
    // end at x = 0.3 moves the splitter from 0.5 to 0.3; its left edge lies on the frame, has no
    // splitter and stays.
    const double wanted[4] = {area.x, area.maxX(), area.y, area.maxY()};
    for (int edge = 0; edge < 4; ++edge) {
        const bool vertical = edge < 2;
        // Zone and splitters are read afresh each time, since a move can change positions and
        // order. The loop ends when the edge is in place, no splitter lies along it or the move is
        // refused; the guard bounds the repeats.
        for (std::size_t guard = 0; guard < ZoneLayout::kMaxZones; ++guard) {
            const Rect now = m_state.grid.zone(zone);
            const double current = edge == 0   ? now.x
                                   : edge == 1 ? now.maxX()
                                   : edge == 2 ? now.y
                                               : now.maxY();
            const double spanStart = vertical ? now.y : now.x;
            const double spanEnd = vertical ? now.maxY() : now.maxX();
            const std::vector<EditorSplitter> all = splitters();
            // The splitter must share a real stretch with the zone's side. One on the same line
            // that only touches the zone at a corner belongs to other zones.
            std::optional<std::size_t> along;
            for (std::size_t i = 0; i < all.size() && !along; ++i)
                if ((all[i].orientation == SplitOrientation::vertical) == vertical &&
                    std::abs(all[i].position - current) <= kSamePlace &&
                    all[i].start < spanEnd - kSamePlace && all[i].end > spanStart + kSamePlace)
                    along = i;
            if (!along || std::abs(wanted[edge] - current) <= kSamePlace ||
                !moveSplitter(*along, wanted[edge], Snapping::off))
                break;
        }
    }
    if (!dragging)
        endDrag();
    return {};
}

std::string ZoneEditSession::accessibleName(
    std::size_t zone, const std::function<std::string(const std::string&)>& localize) const {
    if (!hasZone(zone))
        return {};
    const EditorZone shown = zones()[zone];
    return ZoneAccessibleName::text(shown.number, shown.area, localize);
}

bool ZoneEditSession::hasZone(std::size_t zone) const {
    // Only the form in use counts; the other may hold zones from before a switch.
    return zone < (m_state.kind == LayoutKind::grid ? m_state.grid.zoneCount()
                                                    : m_state.canvas.zones().size());
}

std::size_t ZoneEditSession::itemCount() const {
    return zones().size() + splitters().size();
}

// A splitter index past the end goes to the last splitter, or to the first zone if no splitters
// are left. A zone index past the end goes to the last zone.
void ZoneEditSession::keepFocusValid() {
    const std::size_t zoneCount = zones().size(), splitterCount = splitters().size();
    if (m_focus.kind == EditorFocus::Kind::splitter && m_focus.index >= splitterCount)
        m_focus = splitterCount > 0 ? EditorFocus{EditorFocus::Kind::splitter, splitterCount - 1}
                                    : EditorFocus{EditorFocus::Kind::zone, 0};
    // Checked second, so that it also covers a focus that has just moved from a splitter to a
    // zone. It relies on there being at least one zone, as the subtraction is unsigned.
    if (m_focus.kind == EditorFocus::Kind::zone && m_focus.index >= zoneCount)
        m_focus.index = zoneCount - 1;
}

void ZoneEditSession::focusZone(std::size_t zone) {
    m_focus = EditorFocus{EditorFocus::Kind::zone, zone};
    keepFocusValid();
}

void ZoneEditSession::focusSplitter(std::size_t splitter) {
    m_focus = EditorFocus{EditorFocus::Kind::splitter, splitter};
    keepFocusValid();
}

// Zones and then splitters form one ring. With three zones and two splitters, zone 2 is followed
// by item 3, which is splitter 0; after splitter 1, item 5 wraps to zone 0.
void ZoneEditSession::focusNext() {
    const std::size_t zoneCount = zones().size();
    std::size_t item =
        (m_focus.kind == EditorFocus::Kind::zone ? 0 : zoneCount) + m_focus.index + 1;
    item %= itemCount();
    m_focus = item < zoneCount ? EditorFocus{EditorFocus::Kind::zone, item}
                               : EditorFocus{EditorFocus::Kind::splitter, item - zoneCount};
}

void ZoneEditSession::focusPrevious() {
    const std::size_t zoneCount = zones().size();
    std::size_t item = (m_focus.kind == EditorFocus::Kind::zone ? 0 : zoneCount) + m_focus.index;
    // The count is added before 1 is taken off, because the index is unsigned: from item 0 of five
    // this gives 4, the last splitter.
    item = (item + itemCount() - 1) % itemCount();
    m_focus = item < zoneCount ? EditorFocus{EditorFocus::Kind::zone, item}
                               : EditorFocus{EditorFocus::Kind::splitter, item - zoneCount};
}

std::optional<std::size_t> ZoneEditSession::focusedZone() const {
    if (m_focus.kind != EditorFocus::Kind::zone)
        return std::nullopt;
    return m_focus.index;
}

EditOutcome ZoneEditSession::splitFocused(SplitOrientation orientation) {
    const auto zone = focusedZone();
    if (!zone)
        return EditRefusal::nothingFocused;
    const Rect area = zones()[*zone].area;
    // The middle of the zone, without snapping to splitters or frame divisions, which would make
    // the halves unequal. The grid itself still joins a line closer than kMinLineGap.
    return split(*zone, Point{area.midX(), area.midY()}, orientation, Snapping::off);
}

EditOutcome ZoneEditSession::nudgeFocused(ZoneDirection direction, NudgeStep step) {
    const bool horizontal = isHorizontalMove(direction);
    if (m_focus.kind == EditorFocus::Kind::splitter) {
        const EditorSplitter splitter = splitters()[m_focus.index];
        // A vertical splitter moves only left and right, a horizontal one only up and down.
        if ((splitter.orientation == SplitOrientation::vertical) != horizontal)
            return EditRefusal::wrongDirection;
        const double pixel = horizontal ? m_frame.pixelWidth() : m_frame.pixelHeight();
        // A fine step is one pixel and a coarse one a hundredth of the frame, so the coarse step
        // covers more pixels on a larger frame.
        const double distance = step == NudgeStep::fine ? pixel : kSplitterStepFraction;
        return moveSplitter(m_focus.index, splitter.position + sign(direction) * distance,
                            Snapping::off);
    }
    // A zone of a grid has no position of its own; only its splitters can be moved.
    if (m_state.kind != LayoutKind::canvas)
        return EditRefusal::canvasOnly;
    const Rect area = zones()[m_focus.index].area;
    // The coarse step is in logical pixels and the fine one in real ones: at a scale of 1.5 an
    // arrow moves the zone by 15 pixels, with the fine step by 1.
    const double pixels = step == NudgeStep::fine ? 1 : kCanvasStepLogicalPixels * m_frame.scale;
    const double distance =
        pixels * (horizontal ? m_frame.pixelWidth() : m_frame.pixelHeight()) * sign(direction);
    return moveZone(m_focus.index,
                    horizontal ? Point{area.x + distance, area.y}
                               : Point{area.x, area.y + distance},
                    Snapping::off);
}

EditOutcome ZoneEditSession::resizeFocused(ZoneDirection direction, NudgeStep step) {
    if (m_state.kind != LayoutKind::canvas)
        return EditRefusal::canvasOnly;
    const auto zone = focusedZone();
    if (!zone)
        return EditRefusal::nothingFocused;
    const bool horizontal = isHorizontalMove(direction);
    const Rect area = zones()[*zone].area;
    const double pixels = step == NudgeStep::fine ? 1 : kCanvasStepLogicalPixels * m_frame.scale;
    const double distance =
        pixels * (horizontal ? m_frame.pixelWidth() : m_frame.pixelHeight()) * sign(direction);
    const ZoneEdges edges =
        horizontal ? ZoneEdges{false, false, true, false} : ZoneEdges{false, false, false, true};
    // The point starts at the zone's lower right corner and moves along one axis, so right and
    // down make the zone larger, left and up smaller, and the top left corner stays.
    const Point to{area.maxX() + (horizontal ? distance : 0),
                   area.maxY() + (horizontal ? 0 : distance)};
    // Kept for comparison, since resizeZone() does not say whether something changed. Shrinking
    // without effect means the minimum size was reached; growing without effect is not reported as
    // a refusal.
    const State before = m_state;
    const EditOutcome outcome = resizeZone(*zone, edges, to, Snapping::off);
    if (outcome && m_state == before && distance < 0)
        return EditRefusal::belowMinimumSize;
    return outcome;
}

EditOutcome ZoneEditSession::mergeFocused(ZoneDirection direction) {
    if (m_state.kind != LayoutKind::grid)
        return EditRefusal::gridOnly;
    const auto zone = focusedZone();
    if (!zone)
        return EditRefusal::nothingFocused;
    // Only a neighbour sharing the whole side will do, as any other would not form a rectangle
    // with the zone.
    const auto neighbour = m_state.grid.wholeNeighbour(*zone, direction);
    if (!neighbour)
        return EditRefusal::notARectangle;
    const EditOutcome outcome = merge({*zone, *neighbour});
    // The merged zone keeps the lower of the two numbers, so the focus follows it there even if it
    // began on the higher one.
    if (outcome)
        focusZone(std::min(*zone, *neighbour));
    return outcome;
}

EditOutcome ZoneEditSession::removeFocused() {
    const auto zone = focusedZone();
    if (!zone)
        return EditRefusal::nothingFocused;
    // The focus index stays, so it now points at the zone that moved down into this number; after
    // removing the last one, apply() moves it back to the new last zone.
    return removeZone(*zone);
}
