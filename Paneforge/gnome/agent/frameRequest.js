// One frame asked of one window, until the window shows it: it ends when the frame equals the
// request, when it has stayed put for a moment after the client's answer, when the window
// closes, or at the latest after the time-out.
/* exported FrameRequest, FRAME_SET_TIMEOUT_MS */

// A Wayland client answers a new size in its own time.
var FRAME_SET_TIMEOUT_MS = 5000;
const FRAME_SETTLE_MS = 600;
const STATE_CHANGE_WAIT_MS = 2000;

var FrameRequest = class FrameRequest {
    // requests: the open requests by window id; this one is there until it ends. target: the
    // frame asked for. waitForClient: the frame is asked for once the client has answered
    // leaving maximized or full screen. done(ok, error): reports the end.
    constructor(shell, basics, { requests, id, window, target, waitForClient, done }) {
        this._GLib = shell.GLib;
        this._sameRect = basics.sameRect;
        Object.assign(this, { _requests: requests, _id: id, _window: window, _target: target });
        this._waitForClient = waitForClient;
        this._done = done;
        this._signals = [];
        this._timeout = 0;
        this._settle = 0;
        this._stateTimeout = 0;
        this._moved = false;
        this._sizeBefore = null;
    }

    start() {
        const GLib = this._GLib;
        const window = this._window;
        this._requests.set(this._id, this);
        this._signals.push(window.connect('position-changed', () => this._check()));
        this._signals.push(window.connect('size-changed', () => this._sizeChanged()));
        this._signals.push(window.connect('unmanaged', () => this.finish(false)));
        this._timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, FRAME_SET_TIMEOUT_MS, () => {
            this._timeout = 0;
            this.finish(true);
            return GLib.SOURCE_REMOVE;
        });
        if (this._waitForClient) {
            this._stateTimeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, STATE_CHANGE_WAIT_MS, () => {
                this._stateTimeout = 0;
                this._move();
                return GLib.SOURCE_REMOVE;
            });
        } else {
            this._move();
        }
    }

    // ok: the window is there to report (false: it closed or the session ended).
    finish(ok) {
        if (this._requests.get(this._id) !== this)
            return;
        this._requests.delete(this._id);
        for (const signal of this._signals)
            this._window.disconnect(signal);
        for (const source of [this._timeout, this._settle, this._stateTimeout]) {
            if (source)
                this._GLib.source_remove(source);
        }
        this._done(ok, ok ? null : 'window closed');
    }

    _check() {
        if (this._moved && this._sameRect(this._window.get_frame_rect(), this._target))
            this.finish(true);
    }

    _move() {
        if (this._moved)
            return;
        this._moved = true;
        const before = this._window.get_frame_rect();
        this._sizeBefore = { width: before.width, height: before.height };
        const target = this._target;
        this._window.move_resize_frame(true, target.x, target.y, target.width, target.height);
        this._check();
    }

    _sizeChanged() {
        if (!this._moved) {
            this._move();
            return;
        }
        this._check();
        if (this._requests.get(this._id) !== this)
            return;
        // The size the window had when the frame was asked for is no answer to it (a late
        // commit of an earlier configure). After leaving maximized or full screen a Wayland
        // client may commit the restored size late too: there only the frame asked for, or
        // the time-out, ends the wait.
        const now = this._window.get_frame_rect();
        if (this._waitForClient ||
            (now.width === this._sizeBefore.width && now.height === this._sizeBefore.height))
            return;
        this._settleLater();
    }

    _settleLater() {
        const GLib = this._GLib;
        if (this._settle)
            GLib.source_remove(this._settle);
        this._settle = GLib.timeout_add(GLib.PRIORITY_DEFAULT, FRAME_SETTLE_MS, () => {
            this._settle = 0;
            this.finish(true);
            return GLib.SOURCE_REMOVE;
        });
    }
};
