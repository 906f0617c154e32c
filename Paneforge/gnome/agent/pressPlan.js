// Moving at a shortcut's press: Paneforge's plan gives, for each shortcut and screen, the frame
// a press gives a window there, and the frames where a press means something else (Paneforge
// must answer first). A press the plan covers moves the window at once; every press is reported.
/* exported PressPlan */

var PressPlan = class PressPlan {
    // windows: a Windows. frames: a FrameSetter. drags: a DragTracker. report(event, fields):
    // to Paneforge. reportFirst(event, fields, action): runs action with the reports it causes
    // held back until that one has gone out.
    constructor(basics, { windows, frames, drags, report, reportFirst }) {
        this._basics = basics;
        Object.assign(this, { _windows: windows, _frames: frames, _drags: drags });
        this._report = report;
        this._reportFirst = reportFirst;
        this.clear();
    }

    // Paneforge's plan command.
    set(command) {
        const { LIMITS, traceAgent } = this._basics;
        const shortcuts = command.shortcuts && typeof command.shortcuts === 'object'
            ? command.shortcuts : {};
        const leaveAlone = Array.isArray(command.leaveAlone) ? command.leaveAlone : [];
        const names = Object.keys(shortcuts);
        if (names.length > LIMITS.shortcuts || leaveAlone.length > LIMITS.windowIds ||
            names.some(name => Array.isArray(shortcuts[name]) &&
                shortcuts[name].length > LIMITS.planScreens)) {
            traceAgent(`plan refused: ${names.length} shortcuts, ${leaveAlone.length} windows left alone`);
            this.clear();
            return;
        }
        this._plan = { shortcuts, leaveAlone: new Set(leaveAlone) };
    }

    clear() {
        this._plan = { shortcuts: {}, leaveAlone: new Set() };
    }

    // A press of shortcut name.
    pressed(name) {
        const { rectOf, traceAgent } = this._basics;
        const window = this._windows.activeWindow();
        const id = window ? this._windows.idOf(window) : null;
        const screenList = this._windows.screens();
        const from = window ? rectOf(window.get_frame_rect()) : null;
        const target = window ? this._plannedFrame(name, window, from, screenList) : null;
        if (!target) {
            this._report('shortcut', { name, active: id, screens: screenList });
            return;
        }
        // The window moves first, as soon as possible; what the move reports waits until the
        // press has gone out, so that Paneforge learns of the move before the frame changes it
        // causes.
        const moved = { frame: target, from };
        this._reportFirst('shortcut', { name, active: id, screens: screenList, moved }, () => {
            // The frame is asked for before setFrame's bookkeeping, which then finds it asked
            // for already; a window that must leave a state first is left to setFrame.
            if (!window.is_fullscreen() && !this._windows.isMaximized(window))
                window.move_resize_frame(true, target.x, target.y, target.width, target.height);
            this._frames.set({ id, frame: target, early: true }, window);
        });
        traceAgent(`${name} moved ${id} at the press`);
    }

    // The planned frame for a window at a press of name, or null when Paneforge must decide
    // first: no plan for it, a window left alone or dragged, its centre on no screen, a screen
    // whose work area changed since the plan, or a window already at one of the press's frames.
    _plannedFrame(name, window, frame, screenList) {
        const { rectOf, isValidRect } = this._basics;
        const entries = this._plan.shortcuts[name];
        if (!Array.isArray(entries) || this._plan.leaveAlone.has(this._windows.idOf(window)) ||
            this._drags.window)
            return null;
        const cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
        const screen = screenList.find(({ frame: f }) =>
            cx >= f.x && cx < f.x + f.width && cy >= f.y && cy < f.y + f.height);
        const entry = screen && entries.find(e => e && e.screen === screen.name);
        if (!entry || !isValidRect(entry.frame) || !sameBox(entry.workArea, screen.workArea) ||
            sameBox(entry.frame, frame) ||
            (Array.isArray(entry.wait) && entry.wait.some(w => sameBox(w, frame))))
            return null;
        return rectOf(entry.frame);
    }
};

// Equal rectangles, where either may be missing from the plan.
function sameBox(a, b) {
    return !!a && !!b && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}
