// The agent's end of Paneforge's bridge. It exports no D-Bus object: it watches Paneforge's bus
// name, checks the owner, says hello to it, sends it reports and pulls its commands, always
// addressed to the unique name that passed the check.
/* exported Bridge */

const PROTOCOL = 1;
const BUS_NAME = 'com.brightfen.Paneforge';
const OBJECT_PATH = '/com/brightfen/Paneforge/Bridge';
const INTERFACE = 'com.brightfen.Paneforge.Bridge1';
// Above Paneforge's 15 s hold of a Pull, below nothing: a Pull that outlives it is an error.
const PULL_TIMEOUT_MS = 25000;
const CALL_TIMEOUT_MS = 5000;

var Bridge = class Bridge {
    // frameTimeoutMs: the longest a frame request takes to be answered. sessionStarted(),
    // sessionEnded(): Paneforge accepted a hello, the session ended (each time).
    // runCommand(command): one command of a Pull's reply.
    constructor(shell, basics, { frameTimeoutMs, sessionStarted, sessionEnded, runCommand }) {
        this._shell = shell;
        this._trace = basics.traceAgent;
        this._frameTimeoutMs = frameTimeoutMs;
        this._sessionStarted = sessionStarted;
        this._sessionEnded = sessionEnded;
        this._runCommand = runCommand;
        // Any program of the user can take Paneforge's bus name while Paneforge is not running.
        // The agent answers only an owner whose process runs the program that installed the
        // extension (its real path, recorded in metadata.json by --install-gnome-extension).
        // Each owner is checked once: unique names are never reused, and every call goes to the
        // unique name that passed, so a later owner cannot slip in between the check and a call.
        this._program = typeof shell.paneforgeProgram === 'string' &&
            shell.paneforgeProgram.startsWith('/') ? shell.paneforgeProgram : null;
        this._enabled = false;
        this._paneforge = null; // the unique bus name of Paneforge's connection, once checked
        this._candidate = null; // the owner being checked
        this._session = null;
        this._watchId = 0;
        this._cancellable = null;
        this._helloRetry = 0;
        this._helloDelay = 0;
        this._heldReports = null; // while not null, reports wait here (see reportFirst)
    }

    get hasSession() {
        return this._session !== null;
    }

    start() {
        const { Gio } = this._shell;
        this._enabled = true;
        this._cancellable = new Gio.Cancellable();
        this._watchId = Gio.bus_watch_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => {
                if (this._enabled)
                    this._ownerAppeared(owner);
            },
            () => this._ownerVanished());
    }

    stop() {
        const { Gio, GLib } = this._shell;
        this._enabled = false;
        if (this._helloRetry)
            GLib.source_remove(this._helloRetry);
        this._helloRetry = 0;
        if (this._watchId)
            Gio.bus_unwatch_name(this._watchId);
        this._watchId = 0;
        if (this._session)
            this._endSession();
    }

    // After stop: calls still under way end, and no owner is answered.
    cancelCalls() {
        if (this._cancellable)
            this._cancellable.cancel();
        this._paneforge = null;
        this._candidate = null;
    }

    report(event, fields) {
        if (!this._session)
            return;
        if (this._heldReports) {
            this._heldReports.push([event, fields]);
            return;
        }
        const ownSession = this._session;
        this._call('Report', { session: ownSession, event, ...fields }, CALL_TIMEOUT_MS).then(reply => {
            if (reply && reply.ok === false)
                this._handleRefusal(reply, ownSession, `${event} refused: ${reply.error}`);
        }).catch(e => {
            if (!isCancellation(this._shell.Gio, e))
                this._trace(`${event} not delivered: ${e.message}`);
        });
    }

    // Runs action with the reports it causes held back, then sends event and those reports, in
    // that order, whatever action does.
    reportFirst(event, fields, action) {
        this._heldReports = [];
        try {
            action();
        } finally {
            const held = this._heldReports;
            this._heldReports = null;
            this.report(event, fields);
            for (const [heldEvent, heldFields] of held)
                this.report(heldEvent, heldFields);
        }
    }

    _ownerAppeared(owner) {
        if (this._session)
            this._endSession();
        this._paneforge = null;
        this._candidate = owner;
        if (!this._program) {
            this._trace(`${BUS_NAME} owned by ${owner}, but no Paneforge program is recorded in ` +
                'metadata.json (paneforge --install-gnome-extension records it): not answered');
            return;
        }
        let pid = null;
        this._busCall('GetConnectionUnixProcessID', new this._shell.GLib.Variant('(s)', [owner]), '(u)')
            .then(([id]) => {
                pid = id;
                return this._executableOf(pid);
            }).then(executable => this._ownerChecked(owner, pid, executable)).catch(e => {
                if (isCancellation(this._shell.Gio, e))
                    return;
                if (this._enabled && this._candidate === owner)
                    this._trace(`${BUS_NAME} owned by ${owner}, process ${pid === null ? 'unknown' : pid}, ` +
                        `which could not be checked (${e.message}): not answered`);
            });
    }

    // The result of a check that a newer owner overtook is dropped.
    _ownerChecked(owner, pid, executable) {
        if (!this._enabled || this._candidate !== owner)
            return;
        // A program replaced on disk while it runs (a package upgrade) reads "PATH (deleted)".
        if (executable !== this._program && executable !== `${this._program} (deleted)`) {
            this._trace(`${BUS_NAME} owned by ${owner}, process ${pid} running ${executable}, ` +
                `not Paneforge (${this._program}): not answered`);
            return;
        }
        this._paneforge = owner;
        this._helloDelay = 0;
        this._hello();
    }

    _ownerVanished() {
        this._candidate = null;
        this._paneforge = null;
        if (this._session)
            this._endSession();
    }

    _busCall(method, parameters, replyType) {
        const { Gio, GLib } = this._shell;
        return new Promise((resolve, reject) => {
            Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', method, parameters, new GLib.VariantType(replyType),
                Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, this._cancellable, (connection, result) => {
                    try {
                        resolve(connection.call_finish(result).deep_unpack());
                    } catch (e) {
                        reject(e);
                    }
                });
        });
    }

    // The link read in a worker thread of GIO's, not on the shell's main loop.
    _executableOf(pid) {
        const { Gio, GLib } = this._shell;
        return new Promise((resolve, reject) => {
            Gio.File.new_for_path(`/proc/${pid}/exe`).query_info_async('standard::symlink-target',
                Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, GLib.PRIORITY_DEFAULT, this._cancellable,
                (file, result) => {
                    try {
                        resolve(file.query_info_finish(result).get_symlink_target());
                    } catch (e) {
                        reject(e);
                    }
                });
        });
    }

    _call(method, message, timeout) {
        const { Gio, GLib } = this._shell;
        return new Promise((resolve, reject) => {
            if (!this._paneforge) {
                reject(new Error('Paneforge is not on the bus'));
                return;
            }
            // Addressed to the unique name that owns Paneforge's well-known name: replies, and
            // therefore commands, come from that one connection and no other.
            Gio.DBus.session.call(this._paneforge, OBJECT_PATH, INTERFACE, method,
                new GLib.Variant('(s)', [JSON.stringify({ protocol: PROTOCOL, ...message })]),
                new GLib.VariantType('(s)'), Gio.DBusCallFlags.NO_AUTO_START, timeout, this._cancellable,
                (connection, result) => {
                    try {
                        const [reply] = connection.call_finish(result).deep_unpack();
                        resolve(JSON.parse(reply));
                    } catch (e) {
                        reject(e);
                    }
                });
        });
    }

    // Paneforge ended this session while it stays on the bus (it saw the shell's name change
    // hands after this agent had said hello): a new hello gets a new session, or the agent
    // would sit without one until Paneforge or the shell restarts.
    _handleRefusal(reply, ownSession, message) {
        const { GLib } = this._shell;
        this._trace(message);
        if (reply.error !== 'stale session' || this._session !== ownSession)
            return;
        this._endSession();
        if (this._enabled && this._paneforge && !this._helloRetry) {
            this._helloRetry = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 500, () => {
                this._helloRetry = 0;
                if (this._enabled && this._paneforge && !this._session)
                    this._hello();
                return GLib.SOURCE_REMOVE;
            });
        }
    }

    _hello() {
        if (this._helloRetry)
            this._shell.GLib.source_remove(this._helloRetry);
        this._helloRetry = 0;
        this._call('Hello', {
            agent: 'gnome', agentVersion: this._shell.shellVersion,
            // Every frame request is answered within this; Paneforge waits a little longer.
            frameTimeoutMs: this._frameTimeoutMs,
            capabilities: ['shortcuts', 'preview', 'move', 'menu', 'dragSnapping', 'plan', 'zones'],
        }, CALL_TIMEOUT_MS).then(reply => {
            if (!reply || reply.ok !== true || typeof reply.session !== 'string') {
                this._trace(`Hello refused: ${reply && reply.error}`);
                return;
            }
            this._session = reply.session;
            this._helloDelay = 0;
            this._sessionStarted();
            this._pull(this._session);
        }).catch(e => {
            if (!isCancellation(this._shell.Gio, e))
                this._helloFailed(e);
        });
    }

    // Paneforge is on the bus but did not answer (busy starting): ask again, less often each
    // time, while it stays there.
    _helloFailed(e) {
        const { GLib } = this._shell;
        this._helloDelay = Math.min(Math.max(this._helloDelay * 2, 1000), 30000);
        this._trace(`Hello failed: ${e.message}; again in ${this._helloDelay / 1000} s`);
        this._helloRetry = GLib.timeout_add(GLib.PRIORITY_DEFAULT, this._helloDelay, () => {
            this._helloRetry = 0;
            if (this._paneforge && !this._session)
                this._hello();
            return GLib.SOURCE_REMOVE;
        });
    }

    _pull(ownSession) {
        if (this._session !== ownSession)
            return;
        this._call('Pull', { session: ownSession }, PULL_TIMEOUT_MS).then(reply => {
            if (this._session !== ownSession)
                return;
            if (!reply || reply.ok !== true) {
                this._handleRefusal(reply || {}, ownSession, `Pull refused: ${reply && reply.error}`);
                if (this._session === ownSession)
                    this._pullLater(ownSession);
                return;
            }
            for (const command of reply.commands || []) {
                try {
                    this._runCommand(command);
                } catch (e) {
                    this._trace(`command ${command.command} failed: ${e.message}`);
                }
            }
            this._pull(ownSession);
        }).catch(e => {
            if (isCancellation(this._shell.Gio, e))
                return;
            // Paneforge busy or restarting: pull again shortly. When it leaves the bus, the name
            // watch ends the session, and a new Paneforge gets a new Hello.
            this._trace(`Pull failed: ${e.message}`);
            this._pullLater(ownSession);
        });
    }

    _pullLater(ownSession) {
        const { GLib } = this._shell;
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 1000, () => {
            this._pull(ownSession);
            return GLib.SOURCE_REMOVE;
        });
    }

    _endSession() {
        this._session = null;
        this._sessionEnded();
    }
};

function isCancellation(Gio, error) {
    return !!error.matches && error.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED);
}
