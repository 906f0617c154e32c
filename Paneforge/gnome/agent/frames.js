// Paneforge's setFrame: leave maximized and full-screen states, set the outer frame, report the
// real frame once the window shows the requested one (or after a short wait, whatever it has).
/* exported FrameSetter */

var FrameSetter = class FrameSetter {
    // windows: a Windows. report(event, fields): to Paneforge. FrameRequest: frameRequest.js's.
    constructor(shell, basics, { windows, report, FrameRequest }) {
        this._shell = shell;
        this._basics = basics;
        this._windows = windows;
        this._report = report;
        this._FrameRequest = FrameRequest;
        this._requests = new Map(); // window id -> FrameRequest
    }

    // early: the move a shortcut's press made from the plan, completed without a request number.
    // knownWindow: the window of id, when the caller has it already.
    set({ request, id, frame, early }, knownWindow = null) {
        const { rectOf, isValidRect, shortJson, traceAgent } = this._basics;
        const windows = this._windows;
        const window = knownWindow || windows.find(id);
        const done = (ok, error) => this._report('frameSet', {
            ...(early ? { early: true } : { request }), id, ok,
            frame: window && ok ? rectOf(window.get_frame_rect()) : null,
            ...(error ? { error } : {}),
        });
        if (!isValidRect(frame)) {
            traceAgent(`setFrame ${shortJson(id)} refused: frame ${shortJson(frame)} out of range`);
            done(false, 'frame out of range');
            return;
        }
        if (!window) {
            done(false, 'no such window');
            return;
        }
        const previous = this._requests.get(id);
        if (previous)
            previous.finish(true);
        // A Wayland client answers leaving maximized or full screen in its own time, and a frame
        // asked for before that answer would be undone by it: the frame is asked for once the
        // client has answered (or after a moment, if it never does).
        const leaveState = window.is_fullscreen() || windows.isMaximized(window);
        const waitForClient = leaveState &&
            window.get_client_type() === this._shell.Meta.WindowClientType.WAYLAND;
        if (window.is_fullscreen())
            window.unmake_fullscreen();
        if (windows.isMaximized(window))
            windows.unmaximize(window);
        new this._FrameRequest(this._shell, this._basics, {
            requests: this._requests, id, window, target: rectOf(frame), waitForClient, done,
        }).start();
    }

    // The session ended: every open request ends without a frame.
    finishAll() {
        for (const pending of [...this._requests.values()])
            pending.finish(false);
    }
};
