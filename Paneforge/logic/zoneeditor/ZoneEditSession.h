// ZoneEditSession: one layout being edited on one monitor: every operation of the zone editor,
// with the mouse's or the keyboard's focus, as calls the editor window makes; what the window
// draws comes from zones() and splitters(). An operation that is refused changes nothing and
// says why; every one that changes the layout is one undo step (a drag, from beginDrag() to
// endDrag(), is one step however many moves it makes).
#pragma once

#include "logic/support/Expected.h"
#include "logic/zoneeditor/CanvasEdit.h"
#include "logic/zoneeditor/EditOutcome.h"
#include "logic/zoneeditor/EditorFrame.h"
#include "logic/zoneeditor/EditorSplitter.h"
#include "logic/zoneeditor/GridEdit.h"
#include "logic/zones/ZoneLayout.h"
#include "logic/zones/ZoneNeighbours.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Zones are named by their index in zones() (number - 1); an index the layout no longer has is
// refused with noSuchZone, and gives an empty panel and name.

// Alt held while dragging: no snapping.
enum class Snapping { on, off };
// An arrow alone, or with Ctrl: 1 % of the frame (10 logical pixels for a canvas zone), or one
// physical pixel.
enum class NudgeStep { coarse, fine };

struct EditorZone {
    Rect area;              // fractions of the visible frame, y down
    std::size_t number = 0; // from 1, as drawn
    bool operator==(const EditorZone&) const = default;
};

// The keyboard focus: zones first, then splitters, as Tab goes.
struct EditorFocus {
    enum class Kind { zone, splitter };
    Kind kind = Kind::zone;
    std::size_t index = 0;
    bool operator==(const EditorFocus&) const = default;
};

// The numeric panel: a zone's place and size in percent of the visible frame and in the
// monitor's physical pixels.
struct ZonePanel {
    Rect percent;
    Rect pixels;
};

class ZoneEditSession {
public:
    // Undo keeps this many steps, the oldest forgotten first.
    static constexpr std::size_t kHistorySteps = 100;
    // Splitters snap to these divisions of the frame.
    static constexpr int kSnapDivisions = 24;

    // Classic, which has no zones, starts as a grid of one zone.
    ZoneEditSession(ZoneLayout start, EditorFrame frame);

    LayoutKind kind() const { return m_state.kind; }
    const EditorFrame& frame() const { return m_frame; }
    std::vector<EditorZone> zones() const;
    // A grid's splitters; none on a canvas.
    std::vector<EditorSplitter> splitters() const;
    // The zone under a point of the frame; on a canvas the topmost, the one drawn last.
    std::optional<std::size_t> zoneAt(Point point) const;
    // The splitter within `reachPixels` (physical) of the point, the nearest; for the pointer.
    std::optional<std::size_t> splitterAt(Point point, double reachPixels) const;
    // The zones a drag from one point to another passes over, for selecting zones to merge.
    std::vector<std::size_t> zonesAcross(Point from, Point to) const;
    // The layout to save, named as the one the session started from: a grid stays a grid (its
    // lines and cell map, numbers as shown); a canvas keeps its numbering. Untouched, it is the
    // layout the session started from.
    Expected<ZoneLayout> result() const;
    bool hasChanges() const { return !(m_state == m_start); }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    EditOutcome undo();
    EditOutcome redo();
    void beginDrag();
    void endDrag();

    // Grid or canvas; a canvas becomes a grid only when its zones tile the frame.
    EditOutcome switchTo(LayoutKind kind);

    // Grid: a line through the zone at the point (vertical, or horizontal).
    EditOutcome split(std::size_t zone, Point at, SplitOrientation orientation, Snapping snapping);
    // Grid: the splitter to `position` (x or y), snapped to 1/24 of the frame and to the other
    // splitters' lines; it stops where a zone beside it would get below the minimum size.
    EditOutcome moveSplitter(std::size_t splitter, double position, Snapping snapping);
    EditOutcome merge(std::vector<std::size_t> zones);
    // Grid: merges the zone into its neighbour (see GridEdit::remove); canvas: takes it away.
    EditOutcome removeZone(std::size_t zone);

    // Canvas: a zone of a quarter of the frame each way in its centre, or the given one.
    EditOutcome addZone();
    EditOutcome addZone(Rect area);
    EditOutcome moveZone(std::size_t zone, Point topLeft, Snapping snapping);
    EditOutcome resizeZone(std::size_t zone, ZoneEdges edges, Point to, Snapping snapping);

    // Dragging a zone's number onto another's.
    EditOutcome swapNumbers(std::size_t a, std::size_t b);
    ZonePanel panel(std::size_t zone) const;
    // From the numeric panel: pulled inside the frame and up to the minimum size; a grid zone's
    // edges move its splitters as far as the zones beyond them allow (the frame's edges stay).
    EditOutcome setZoneArea(std::size_t zone, Rect area);

    // "Zone 3, 33 % by 100 %": width by height in percent of the visible frame, rounded.
    std::string
    accessibleName(std::size_t zone,
                   const std::function<std::string(const std::string&)>& localize) const;

    const EditorFocus& focus() const { return m_focus; }
    void focusZone(std::size_t zone);
    void focusSplitter(std::size_t splitter);
    void focusNext();
    void focusPrevious();
    EditOutcome splitFocused(SplitOrientation orientation);
    // A focused splitter moves across its line; a focused canvas zone moves.
    EditOutcome nudgeFocused(ZoneDirection direction, NudgeStep step);
    // Canvas: right and down grow the focused zone, left and up shrink it.
    EditOutcome resizeFocused(ZoneDirection direction, NudgeStep step);
    EditOutcome mergeFocused(ZoneDirection direction);
    EditOutcome removeFocused();

private:
    struct State {
        LayoutKind kind = LayoutKind::grid;
        GridEdit grid;
        CanvasEdit canvas{{}};
        bool operator==(const State&) const = default;
    };

    EditOutcome apply(const std::function<EditOutcome(State&)>& change);
    void record(State before);
    EditOutcome travel(std::deque<State>& from, std::deque<State>& to, EditRefusal whenEmpty);
    // The position pulled onto 1/24 of the frame or another splitter's line (not the one
    // moving) within the snap distance.
    double snappedLine(double position, SplitOrientation orientation,
                       std::optional<std::size_t> moving, Snapping snapping) const;
    void keepFocusValid();
    std::size_t itemCount() const;
    bool hasZone(std::size_t zone) const;
    std::optional<std::size_t> focusedZone() const;
    FractionSize minimum() const;
    std::optional<FractionSize> snapDistance(Snapping snapping) const;

    EditorFrame m_frame;
    std::string m_name;
    ZoneLayout m_startLayout;
    State m_start;
    State m_state;
    std::deque<State> m_undo;
    std::deque<State> m_redo;
    std::optional<State> m_dragStart;
    EditorFocus m_focus;
};
