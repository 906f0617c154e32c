// Follows every window's signals and reports to Paneforge what changes: windows added once the
// shell has placed them, their frames (one report per main-loop pass), titles, minimizing and
// removal.
/* exported WindowTracker */

var WindowTracker = class WindowTracker {
    // windows: a Windows. report(event, fields): to Paneforge. isDragged(window): a drag's
    // frames reach Paneforge as moveStep and moveFinished instead.
    constructor(shell, basics, { windows, report, isDragged }) {
        this._GLib = shell.GLib;
        this._rectOf = basics.rectOf;
        this._windows = windows;
        this._report = report;
        this._isDragged = isDragged;
        this._signals = new Map(); // window -> [signal ids]
        this._pendingFrames = new Map(); // window -> idle source
        // A window is reported once the shell has placed it: at creation a Wayland window has
        // no size yet, and an X11 window may already be shown by the time its signals are
        // connected.
        this._announced = new WeakSet();
    }

    follow(window) {
        if (this._signals.has(window))
            return;
        const changed = () => {
            if (this._announced.has(window) && this._windows.isNormal(window))
                this._report('windowChanged', { window: this._windows.describe(window) });
        };
        this._signals.set(window, [
            window.connect('position-changed', () => this._frameChanged(window)),
            window.connect('size-changed', () => this._frameChanged(window)),
            window.connect('notify::title', changed),
            window.connect('notify::minimized', changed),
            window.connect('unmanaged', () => {
                this.forget(window);
                if (this._announced.has(window))
                    this._report('windowRemoved', { id: this._windows.idOf(window) });
            }),
        ]);
    }

    forget(window) {
        for (const id of this._signals.get(window) || [])
            window.disconnect(id);
        this._signals.delete(window);
        if (this._pendingFrames.has(window))
            this._GLib.source_remove(this._pendingFrames.get(window));
        this._pendingFrames.delete(window);
    }

    forgetAll() {
        for (const window of [...this._signals.keys()])
            this.forget(window);
    }

    // The display's window-created.
    windowCreated(window) {
        const GLib = this._GLib;
        this.follow(window);
        const shown = window.connect('shown', () => {
            window.disconnect(shown);
            this._announce(window);
        });
        GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._announce(window);
            return GLib.SOURCE_REMOVE;
        });
    }

    // The fields of the snapshot that opens a session. The windows in it count as announced.
    snapshot() {
        // A native window the client has not sized yet is left to `_announce`, as on creation:
        // Paneforge would take its 0x0 frame as a real one.
        const windows = this._windows.normalWindows()
            .filter(window => window.get_frame_rect().width > 0);
        for (const window of windows)
            this._announced.add(window);
        return {
            screens: this._windows.screens(),
            windows: windows.map(window => this._windows.describe(window)),
            active: this._windows.activeId(),
        };
    }

    _announce(window) {
        if (this._announced.has(window) || !this._signals.has(window) ||
            !this._windows.isNormal(window) || window.get_frame_rect().width <= 0)
            return;
        this._announced.add(window);
        this._report('windowAdded', { window: this._windows.describe(window) });
    }

    _frameChanged(window) {
        const GLib = this._GLib;
        if (!this._announced.has(window)) {
            this._announce(window);
            return;
        }
        if (!this._windows.isNormal(window) || this._isDragged(window) ||
            this._pendingFrames.has(window))
            return;
        // One report per main-loop pass: a resize brings position and size together.
        this._pendingFrames.set(window, GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._pendingFrames.delete(window);
            this._report('frameChanged',
                { id: this._windows.idOf(window), frame: this._rectOf(window.get_frame_rect()) });
            return GLib.SOURCE_REMOVE;
        }));
    }
};
