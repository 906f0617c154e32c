// A window dragged by the user: reported to Paneforge as moveStarted, moveStep each time the
// drag point enters another cell of Paneforge's zone table or Shift or Ctrl goes down or up, and
// moveFinished.
/* exported DragTracker, cellIndexAt */

const DRAG_POLL_MS = 10;

// The index of the first cell (half-open rectangle) that holds the point, -1 for none.
function cellIndexAt(cells, x, y) {
    for (let i = 0; i < cells.length; i++) {
        const c = cells[i];
        if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return i;
    }
    return -1;
}

var DragTracker = class DragTracker {
    // windows: a Windows. report(event, fields): to Paneforge. hasSession(): Paneforge has a
    // session, so drags are reported. ended(): a reported drag ended.
    constructor(shell, basics, { windows, report, hasSession, ended }) {
        const { Meta, GLib, Clutter } = shell;
        this._GLib = GLib;
        this._shiftMask = Clutter.ModifierType.SHIFT_MASK;
        this._controlMask = Clutter.ModifierType.CONTROL_MASK;
        this._ended = ended;
        this._basics = basics;
        this._windows = windows;
        this._report = report;
        this._hasSession = hasSession;
        // Mutter adds a flag bit to moves that may leave the work area (a drag with the
        // window-action modifier, the keyboard's move); the move is the same. Shells before 44
        // have no such bit, and from 48 on the bindings no longer name it (a keyboard move comes
        // as 0x501, that is KEYBOARD_MOVING with 0x400), so the bit is written out where the
        // name is missing.
        this._unconstrained = Meta.GrabOp.WINDOW_FLAG_UNCONSTRAINED ?? 0x400;
        this._moveOps = [Meta.GrabOp.MOVING, Meta.GrabOp.KEYBOARD_MOVING, Meta.GrabOp.MOVING_UNCONSTRAINED]
            .filter(op => op !== undefined);
        this._cells = [];
        this._clear();
    }

    // The window being dragged, or null.
    get window() {
        return this._window;
    }

    // A table that is too long or holds a rectangle out of range is refused whole: a cell left
    // out would shift the indexes Paneforge reads the moveStep events by.
    setZones(cells) {
        const { LIMITS, isValidRect, rectOf, traceAgent } = this._basics;
        if (!Array.isArray(cells) || cells.length > LIMITS.zoneCells || !cells.every(isValidRect)) {
            traceAgent(`zones refused: ${Array.isArray(cells) ? `${cells.length} cells, ` +
                `at most ${LIMITS.zoneCells}, each a rectangle in range` : 'no cells'}`);
            this._cells = [];
        } else {
            this._cells = cells.map(rectOf);
        }
        this._checkCell();
    }

    // The display's grab-op-begin. sprite: the drag's, from 51 on.
    grabBegan(window, op, sprite) {
        if (!this._hasSession() || !window || !this._windows.isNormal(window) ||
            !this._moveOps.includes(op & ~this._unconstrained))
            return;
        this.cancel();
        this._window = window;
        this._sprite = sprite && typeof sprite.get_coords === 'function' ? sprite : null;
        this._held = this._modifiers();
        // The pointer can move while the window stays (held at the top edge), and Shift or Ctrl
        // can go down while neither moves: poll the pointer and its modifiers as well as
        // following the window. The modifiers come from the seat in the same poll, which runs
        // only during the move: no key-event handler, which mutter's move grab, handling the
        // keyboard itself, might never let see the keys.
        this._signal = window.connect('position-changed', () => this._checkCell());
        const GLib = this._GLib;
        this._poll = GLib.timeout_add(GLib.PRIORITY_DEFAULT, DRAG_POLL_MS, () => {
            this._checkCell();
            return GLib.SOURCE_CONTINUE;
        });
        this._report('moveStarted', {
            id: this._windows.idOf(window), frame: this._basics.rectOf(window.get_frame_rect()),
            pointer: this._pointer(), screens: this._windows.screens(), modifiers: this._held,
        });
    }

    // The display's grab-op-end.
    grabEnded(window) {
        if (!this._window || (window && window !== this._window))
            return;
        const moved = this._window;
        const at = this._pointer();
        this.cancel();
        this._report('moveFinished', {
            id: this._windows.idOf(moved), frame: this._basics.rectOf(moved.get_frame_rect()), pointer: at,
        });
        this._ended();
    }

    // Forgets the drag and the zone table.
    cancel() {
        if (this._poll)
            this._GLib.source_remove(this._poll);
        if (this._signal)
            this._window.disconnect(this._signal);
        this._cells = [];
        this._clear();
    }

    _clear() {
        this._window = null;
        this._sprite = null;
        this._cell = -1;
        this._held = null;
        this._poll = 0;
        this._signal = 0;
    }

    // During a drag, the point that drives it: a finger on a touch screen moves no pointer.
    // Shells from 51 on name it in grab-op-begin; before, the pointer is all there is.
    _pointer() {
        if (this._sprite) {
            const at = this._sprite.get_coords();
            return { x: Math.round(at.x), y: Math.round(at.y) };
        }
        const [x, y] = global.get_pointer();
        return { x, y };
    }

    // Shift and Ctrl, from the seat's state: the keyboard's modifiers whichever device drags.
    _modifiers() {
        const [, , mask] = global.get_pointer();
        return { shift: (mask & this._shiftMask) !== 0, ctrl: (mask & this._controlMask) !== 0 };
    }

    _checkCell() {
        if (!this._window)
            return;
        const p = this._pointer();
        const cell = cellIndexAt(this._cells, p.x, p.y);
        const held = this._modifiers();
        if (cell === this._cell && held.shift === this._held.shift && held.ctrl === this._held.ctrl)
            return;
        this._cell = cell;
        this._held = held;
        this._report('moveStep', {
            id: this._windows.idOf(this._window), frame: this._basics.rectOf(this._window.get_frame_rect()),
            pointer: p, modifiers: held,
        });
    }
};
