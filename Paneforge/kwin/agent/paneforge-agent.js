// Paneforge's agent inside KWin: reports windows, screens, moves and shortcut presses to
// Paneforge over D-Bus and carries out its commands. It decides nothing: every target, frame and
// drop zone comes from Paneforge. The protocol is Paneforge/bridge/PROTOCOL.md.
//
// Written against KWin 6's scripting API, with the 5.27 names where they differ (see `api`).

var PROTOCOL = 1;
var SERVICE = "com.brightfen.Paneforge";
var PATH = "/com/brightfen/Paneforge/Bridge";
var INTERFACE = "com.brightfen.Paneforge.Bridge1";
// How long a setFrame waits for the window to show the requested frame before it reports the
// frame it has (a client may refuse a size, or answer late). The hello tells Paneforge, which
// waits a little longer.
var FRAME_SET_TIMEOUT_MS = 500;
// Paneforge loads a private copy of this script with this run's nonce filled in; its hello is
// refused without it.
var AGENT_NONCE = "";
// KWin's callDBus never calls back on an error, so every call that something waits for has a
// watchdog: a Pull unanswered after Paneforge's hold and this margin is sent again, a Hello
// unanswered is said again, after a delay that doubles up to the longest.
var WATCHDOG_MARGIN_MS = 5000;
var FIRST_HELLO_RETRY_MS = 1000;
var LONGEST_HELLO_RETRY_MS = 30000;

// --- what a command may carry (PROTOCOL.md, "Limits") -----------------------------------------
// A command beyond these is refused with a line in KWin's log (setFrame: answered ok:false), never
// carried out with a guess: a missing or broken frame must not become a move to 0,0.
var MAX_COORDINATE = 16777216; // 2^24: x and y within +-2^24, sizes within [0, 2^24]
var MAX_STRING = 4096;
var MAX_SCREENS = 64;
var MAX_WINDOWS = 4096;
// A screen's cells follow its drop targets or its zones.
var MAX_CELLS = 2048;
// The zones of a showZones command, and their highest number: a layout has at most 128 zones.
var MAX_ZONES = 128;
var MAX_SHORTCUTS = 256;

function isWhole(n, low, high) {
    return typeof n === "number" && isFinite(n) && Math.floor(n) === n && n >= low && n <= high;
}

// A rectangle of a command: four whole numbers in range; sizes at least minSize (1 for a frame a
// window is given, 0 for a zone cell or a preview).
function isRect(r, minSize) {
    return r !== null && typeof r === "object" &&
        isWhole(r.x, -MAX_COORDINATE, MAX_COORDINATE) && isWhole(r.y, -MAX_COORDINATE, MAX_COORDINATE) &&
        isWhole(r.width, minSize, MAX_COORDINATE) && isWhole(r.height, minSize, MAX_COORDINATE);
}

function isText(t) {
    return typeof t === "string" && t.length <= MAX_STRING;
}

function isList(list, max) {
    return Array.isArray(list) && list.length <= max;
}

function refused(command, why) {
    print("paneforge-agent: refused command " + (isText(command.command) ? command.command : "?") + ": " + why);
}

// --- KWin 6 and 5.27 -------------------------------------------------------------------------
// An output's make, model or serial as KWin gives it (from the EDID); empty when KWin has none.
// EDID texts are 13 characters at most: anything far longer is cut rather than refused.
function outputText(value) {
    return typeof value === "string" ? value.substring(0, 256) : "";
}

var isKWin6 = typeof workspace.windowList === "function";
var api = {
    windows: function () {
        return isKWin6 ? workspace.windowList() : workspace.clientList();
    },
    active: function () {
        return isKWin6 ? workspace.activeWindow : workspace.activeClient;
    },
    setActive: function (w) {
        if (isKWin6)
            workspace.activeWindow = w;
        else
            workspace.activeClient = w;
    },
    // Screens in order: KWin 6 lists outputs, 5.27 numbers them.
    screens: function () {
        var list = [];
        if (isKWin6) {
            var outputs = workspace.screens;
            // Rounded as every rectangle the agent reports: Paneforge takes whole numbers only, and
            // KWin 6's areas are fractional under fractional scaling.
            for (var i = 0; i < outputs.length; i++) {
                // KWin 6.5 may show another desktop on each output.
                var desktop = typeof workspace.currentDesktopForScreen === "function"
                    ? workspace.currentDesktopForScreen(outputs[i]) : workspace.currentDesktop;
                list.push({ name: outputs[i].name, frame: rect(workspace.clientArea(KWin.FullScreenArea, outputs[i], desktop)),
                            workArea: rect(workspace.clientArea(KWin.MaximizeArea, outputs[i], desktop)),
                            make: outputText(outputs[i].manufacturer), model: outputText(outputs[i].model),
                            serial: outputText(outputs[i].serialNumber) });
            }
        } else {
            for (var s = 0; s < workspace.numScreens; s++)
                list.push({ name: "screen-" + s, frame: rect(workspace.clientArea(KWin.FullScreenArea, s, workspace.currentDesktop)),
                            workArea: rect(workspace.clientArea(KWin.MaximizeArea, s, workspace.currentDesktop)) });
        }
        return list;
    },
    onWindowAdded: function (f) { (isKWin6 ? workspace.windowAdded : workspace.clientAdded).connect(f); },
    onWindowRemoved: function (f) { (isKWin6 ? workspace.windowRemoved : workspace.clientRemoved).connect(f); },
    onWindowActivated: function (f) { (isKWin6 ? workspace.windowActivated : workspace.clientActivated).connect(f); },
    onScreensChanged: function (f) {
        if (isKWin6) {
            workspace.screensChanged.connect(f);
        } else {
            workspace.numberScreensChanged.connect(f);
            workspace.screenResized.connect(f);
        }
        workspace.virtualScreenGeometryChanged.connect(f);
    },
    onMoveStarted: function (w, f) { (isKWin6 ? w.interactiveMoveResizeStarted : w.clientStartUserMovedResized).connect(f); },
    onMoveStepped: function (w, f) { (isKWin6 ? w.interactiveMoveResizeStepped : w.clientStepUserMovedResized).connect(f); },
    onMoveFinished: function (w, f) { (isKWin6 ? w.interactiveMoveResizeFinished : w.clientFinishUserMovedResized).connect(f); },
    isMoving: function (w) { return w.move; },
    version: isKWin6 ? "6" : "5.27"
};

// --- what Paneforge sees of a window ---------------------------------------------------------
function rect(r) {
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
}

function isReported(w) {
    return w && w.normalWindow && !w.deleted && !w.specialWindow && !w.skipTaskbar;
}

function describe(w) {
    // KWin 6.7 gives -1 for a process it does not know (yet); the protocol says 0 for that.
    return { id: String(w.internalId), title: String(w.caption), app: String(w.desktopFileName || w.resourceClass || ""),
             pid: w.pid > 0 ? w.pid : 0, frame: rect(w.frameGeometry), minimized: !!w.minimized };
}

var windowsById = {};

// --- talking to Paneforge --------------------------------------------------------------------
var session = null;
var stopped = false;
var pullHoldMs = 15000;

function newTimer(then) {
    var timer = new QTimer();
    timer.singleShot = true;
    timer.timeout.connect(then);
    return timer;
}

function call(method, message, then) {
    message.protocol = PROTOCOL;
    callDBus(SERVICE, PATH, INTERFACE, method, JSON.stringify(message), function (reply) {
        var parsed = null;
        try {
            parsed = JSON.parse(reply);
        } catch (e) {
            print("paneforge-agent: unreadable reply to " + method);
            return;
        }
        if (parsed === null || typeof parsed !== "object") {
            print("paneforge-agent: unreadable reply to " + method);
            return;
        }
        if (parsed.ok === false) {
            print("paneforge-agent: " + method + ": " + parsed.error);
            if (parsed.error === "stale session" && message.session === session)
                sessionEnded();
            else if (parsed.error === "unsupported protocol" || parsed.error === "unknown agent")
                stop();
            return;
        }
        if (then)
            then(parsed);
    });
}

function stop() {
    stopped = true;
    session = null;
    helloTimer.stop();
    pullTimer.stop();
}

// --- hello -----------------------------------------------------------------------------------
var helloGeneration = 0;
var helloRetryMs = FIRST_HELLO_RETRY_MS;
var helloTimer = newTimer(function () {
    print("paneforge-agent: no answer to the hello: saying it again");
    sayHello();
});

function sayHello() {
    if (stopped)
        return;
    var generation = ++helloGeneration;
    helloTimer.interval = helloRetryMs;
    helloRetryMs = Math.min(helloRetryMs * 2, LONGEST_HELLO_RETRY_MS);
    helloTimer.start();
    call("Hello", { agent: "kwin", agentVersion: api.version, nonce: AGENT_NONCE, frameTimeoutMs: FRAME_SET_TIMEOUT_MS,
                    capabilities: ["shortcuts", "preview", "move", "plan", "zones"] }, function (reply) {
        if (generation !== helloGeneration || stopped)
            return; // an earlier hello, answered late: the newer one counts
        helloTimer.stop();
        if (typeof reply.session !== "string" || reply.session.length === 0 || reply.session.length > 256) {
            print("paneforge-agent: a hello reply without a session");
            helloTimer.start();
            return;
        }
        session = reply.session;
        if (typeof reply.pullHoldMs === "number" && reply.pullHoldMs > 0 && reply.pullHoldMs <= 60000)
            pullHoldMs = reply.pullHoldMs;
        pulling = false;
        pullTimer.stop();
        snapshot();
        pull();
    });
}

// Paneforge ended the session (it restarted, or took this agent for lost): say hello again,
// after the current delay, which doubles while sessions keep ending before any Pull succeeded.
function sessionEnded() {
    session = null;
    pulling = false;
    pullTimer.stop();
    helloTimer.interval = helloRetryMs;
    helloRetryMs = Math.min(helloRetryMs * 2, LONGEST_HELLO_RETRY_MS);
    helloTimer.start();
}

// While not null, reports wait here (see shortcutPressed).
var heldReports = null;

function report(event, fields) {
    if (stopped || session === null)
        return;
    fields.session = session;
    fields.event = event;
    if (heldReports)
        heldReports.push(fields);
    else
        call("Report", fields, null);
}

// --- pulling ---------------------------------------------------------------------------------
var pulling = false;
var pullGeneration = 0;
var pullTimer = newTimer(function () {
    print("paneforge-agent: no answer to a Pull within " + (pullHoldMs + WATCHDOG_MARGIN_MS) + " ms: pulling again");
    pulling = false;
    pull();
});

function pull() {
    if (stopped || pulling || session === null)
        return;
    pulling = true;
    var generation = ++pullGeneration;
    pullTimer.interval = pullHoldMs + WATCHDOG_MARGIN_MS;
    pullTimer.start();
    call("Pull", { session: session }, function (reply) {
        // Commands count whichever Pull brings them, even one the watchdog gave up on.
        var commands = Array.isArray(reply.commands) ? reply.commands : [];
        for (var i = 0; i < commands.length; i++) {
            try {
                perform(commands[i]);
            } catch (e) {
                print("paneforge-agent: command " + (commands[i] && commands[i].command) + " failed: " + e);
            }
        }
        if (generation !== pullGeneration)
            return; // a newer Pull is out
        pullTimer.stop();
        helloRetryMs = FIRST_HELLO_RETRY_MS;
        pulling = false;
        pull();
    });
}

function snapshot() {
    var list = [];
    var all = api.windows();
    for (var i = 0; i < all.length; i++) {
        if (isReported(all[i])) {
            watch(all[i]);
            list.push(describe(all[i]));
        }
    }
    var active = api.active();
    report("snapshot", { screens: api.screens(), windows: list, active: isReported(active) ? String(active.internalId) : null });
}

// --- moves -----------------------------------------------------------------------------------
var move = null; // {window, cells, cell}

function pointer() {
    var p = workspace.cursorPos;
    return { x: Math.round(p.x), y: Math.round(p.y) };
}

function cellAt(cells, p) {
    for (var i = 0; i < cells.length; i++) {
        var c = cells[i];
        if (p.x >= c.x && p.x < c.x + c.width && p.y >= c.y && p.y < c.y + c.height)
            return i;
    }
    return -1;
}

var watched = {};

function watch(w) {
    var id = String(w.internalId);
    if (watched[id])
        return;
    watched[id] = true;
    windowsById[id] = w;
    w.frameGeometryChanged.connect(function () {
        if (move && move.window === w) {
            // During a move only a change of cell is news: no bus traffic per pointer motion.
            var p = pointer();
            var cell = cellAt(move.cells, p);
            if (cell !== move.cell) {
                move.cell = cell;
                report("moveStep", { id: id, frame: rect(w.frameGeometry), pointer: p });
            }
            return;
        }
        // The change first, then the completion: Paneforge counts changes that arrive while its
        // request is open as its own.
        report("frameChanged", { id: id, frame: rect(w.frameGeometry) });
        settlePending(w);
    });
    w.captionChanged.connect(function () { report("windowChanged", { window: describe(w) }); });
    w.minimizedChanged.connect(function () { report("windowChanged", { window: describe(w) }); });
    api.onMoveStarted(w, function () {
        if (!api.isMoving(w))
            return; // a resize
        move = { window: w, cells: [], cell: -1 };
        report("moveStarted", { id: id, frame: rect(w.frameGeometry), pointer: pointer(), screens: api.screens() });
    });
    api.onMoveStepped(w, function () {
        if (!move || move.window !== w)
            return;
        var p = pointer();
        var cell = cellAt(move.cells, p);
        if (cell !== move.cell) {
            move.cell = cell;
            report("moveStep", { id: id, frame: rect(w.frameGeometry), pointer: p });
        }
    });
    api.onMoveFinished(w, function () {
        if (!move || move.window !== w)
            return;
        var p = pointer();
        var cell = cellAt(move.cells, p);
        if (cell !== move.cell)
            report("moveStep", { id: id, frame: rect(w.frameGeometry), pointer: p });
        move = null;
        report("moveFinished", { id: id, frame: rect(w.frameGeometry), pointer: pointer() });
        hideZones();
    });
}

// Zones belong to the move they were shown for; a drop frame shown by showPreview stays until
// Paneforge hides it, as before.
var zonesShown = false;

function hideZones() {
    if (!zonesShown)
        return;
    zonesShown = false;
    workspace.hideOutline();
    print("paneforge-agent: zones hidden at the move's end");
}

// --- setting frames --------------------------------------------------------------------------
var pending = {}; // window id -> [{request, frame, timer}]

function sameRect(a, b) {
    return Math.round(a.x) === b.x && Math.round(a.y) === b.y && Math.round(a.width) === b.width && Math.round(a.height) === b.height;
}

function finishRequest(w, entry, ok, error) {
    entry.timer.stop();
    var fields = { id: String(w ? w.internalId : entry.id), ok: ok };
    if (entry.early)
        fields.early = true;
    else
        fields.request = entry.request;
    if (w)
        fields.frame = rect(w.frameGeometry);
    if (error)
        fields.error = error;
    report("frameSet", fields);
}

function settlePending(w) {
    var id = String(w.internalId);
    var list = pending[id];
    if (!list)
        return;
    var remaining = [];
    for (var i = 0; i < list.length; i++) {
        if (sameRect(w.frameGeometry, list[i].frame))
            finishRequest(w, list[i], true, null);
        else
            remaining.push(list[i]);
    }
    pending[id] = remaining;
}

function setFrame(command) {
    // Without a request number Paneforge could not match an answer: nothing to answer.
    if (!isWhole(command.request, 0, Number.MAX_SAFE_INTEGER) || !isText(command.id)) {
        refused(command, "no request number or window id");
        return;
    }
    // Checked before anything is queued: a pending entry without a frame would time out as a
    // success.
    if (!isRect(command.frame, 1)) {
        refused(command, "no valid frame");
        report("frameSet", { request: command.request, id: command.id, ok: false, error: "no valid frame" });
        return;
    }
    var w = windowsById[command.id];
    if (!w || w.deleted) {
        report("frameSet", { request: command.request, id: command.id, ok: false, error: "no such window" });
        return;
    }
    moveTo(w, command.id, command.frame, { request: command.request });
}

// Sets the outer frame (checked by the caller) and reports frameSet for entry ({request} of a
// command, or {early}).
function moveTo(w, id, frame, entry) {
    var geometry = { x: frame.x, y: frame.y, width: frame.width, height: frame.height };
    // A maximized or full-screen window keeps its size against a plain frame change.
    if (w.fullScreen)
        w.fullScreen = false;
    if (typeof w.setMaximize === "function")
        w.setMaximize(false, false);
    // KWin 6 keeps a quick-tiled or tiled window in its tile against a plain frame change: the
    // tile would give it back its old frame at the next layout change.
    if (isKWin6 && w.tile)
        w.tile = null;
    var timer = new QTimer();
    timer.singleShot = true;
    timer.interval = FRAME_SET_TIMEOUT_MS;
    entry.id = id;
    entry.frame = geometry;
    entry.timer = timer;
    timer.timeout.connect(function () {
        var list = pending[id] || [];
        var index = list.indexOf(entry);
        if (index < 0)
            return;
        list.splice(index, 1);
        finishRequest(w.deleted ? null : w, entry, !w.deleted, w.deleted ? "window closed" : null);
    });
    (pending[id] = pending[id] || []).push(entry);
    timer.start();
    w.frameGeometry = geometry;
    // Nothing changes when the window already has that frame: no signal will come.
    settlePending(w);
}

// --- moving at the press ----------------------------------------------------------------------
// Paneforge's plan: for each shortcut, per screen, the frame a press gives a window on that
// screen, and the frames where a press means something else (Paneforge must answer first).
var plan = { shortcuts: {}, leaveAlone: {} };

// Whether a plan's entries for one shortcut are all readable: per screen, a name, the work area
// the plan was made for, the frame, and the frames where a press waits for Paneforge.
function isPlanEntries(entries) {
    if (!isList(entries, MAX_SCREENS))
        return false;
    for (var i = 0; i < entries.length; i++) {
        var e = entries[i];
        if (!e || typeof e !== "object" || !isText(e.screen) || !isRect(e.workArea, 0) ||
            !isRect(e.frame, 1) || !isList(e.wait, MAX_SCREENS))
            return false;
        for (var k = 0; k < e.wait.length; k++)
            if (!isRect(e.wait[k], 0))
                return false;
    }
    return true;
}

function setPlan(command) {
    // A plan that cannot be read is no plan: every press then waits for Paneforge.
    plan = { shortcuts: {}, leaveAlone: {} };
    var shortcuts = command.shortcuts || {};
    var ids = command.leaveAlone || [];
    if (typeof shortcuts !== "object" || Array.isArray(shortcuts) || !isList(ids, MAX_WINDOWS)) {
        refused(command, "shortcuts or leaveAlone unreadable");
        return;
    }
    var names = Object.keys(shortcuts);
    if (names.length > MAX_SHORTCUTS) {
        refused(command, names.length + " shortcuts");
        return;
    }
    for (var n = 0; n < names.length; n++) {
        if (!isText(names[n]) || !isPlanEntries(shortcuts[names[n]])) {
            refused(command, "the entries of a shortcut are unreadable");
            return;
        }
    }
    for (var i = 0; i < ids.length; i++) {
        if (!isText(ids[i])) {
            refused(command, "a window id in leaveAlone is unreadable");
            return;
        }
    }
    plan.shortcuts = shortcuts;
    for (var j = 0; j < ids.length; j++)
        plan.leaveAlone[ids[j]] = true;
}

function sameBox(a, b) {
    return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

// The planned frame for window w at a press of name, or null when Paneforge must decide first:
// no plan for it, a window left alone or being moved, its centre on no screen, a screen whose
// work area changed since the plan, or a window already at one of the frames the press cycles.
function plannedFrame(name, w, frame, screens) {
    var entries = plan.shortcuts[name];
    if (!entries || plan.leaveAlone[String(w.internalId)] || move)
        return null;
    var cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    for (var s = 0; s < screens.length; s++) {
        var f = rect(screens[s].frame);
        if (cx < f.x || cx >= f.x + f.width || cy < f.y || cy >= f.y + f.height)
            continue;
        for (var e = 0; e < entries.length; e++) {
            var entry = entries[e];
            if (entry.screen !== screens[s].name || !sameBox(entry.workArea, rect(screens[s].workArea)))
                continue;
            if (sameBox(entry.frame, frame))
                return null;
            for (var k = 0; k < entry.wait.length; k++)
                if (sameBox(entry.wait[k], frame))
                    return null;
            return entry.frame;
        }
        return null;
    }
    return null;
}

function shortcutPressed(name) {
    var active = api.active();
    var screens = api.screens();
    if (!isReported(active)) {
        report("shortcut", { name: name, active: null, screens: screens });
        return;
    }
    var id = String(active.internalId);
    var from = rect(active.frameGeometry);
    var target = plannedFrame(name, active, from, screens);
    if (!target) {
        report("shortcut", { name: name, active: id, screens: screens });
        return;
    }
    // The window moves first, as soon as possible; what the move reports waits until the press
    // has gone out, so that Paneforge learns of the move before the frame changes it causes.
    heldReports = [];
    try {
        moveTo(active, id, target, { early: true });
    } finally {
        var held = heldReports;
        heldReports = null;
        report("shortcut", { name: name, active: id, screens: screens, moved: { frame: target, from: from } });
        for (var i = 0; i < held.length; i++)
            call("Report", held[i], null);
    }
    // One line per press, for KWin's log.
    print("paneforge-agent: " + name + " moved " + id + " at the press");
}

// --- commands --------------------------------------------------------------------------------
var registeredShortcuts = {};

function isZones(cells) {
    if (!isList(cells, MAX_CELLS))
        return false;
    for (var i = 0; i < cells.length; i++)
        if (!isRect(cells[i], 0))
            return false;
    return true;
}

// A showZones command as a whole: each zone a frame, a number and whether it is lit, and the
// frame a drop gives. What the outline cannot show is still checked: a command is read whole or
// not at all.
function isZonePreview(command) {
    if (!isList(command.zones, MAX_ZONES) || !isRect(command.drop, 0))
        return false;
    for (var i = 0; i < command.zones.length; i++) {
        var z = command.zones[i];
        if (!z || typeof z !== "object" || !isRect(z.frame, 0) || !isWhole(z.number, 1, MAX_ZONES) ||
            typeof z.lit !== "boolean")
            return false;
    }
    return true;
}

function showOutline(frame) {
    workspace.showOutline(frame.x, frame.y, frame.width, frame.height);
    // One line per preview change (never per pointer motion), for KWin's log.
    print("paneforge-agent: preview " + JSON.stringify(frame));
}

function isShortcutList(list) {
    if (!isList(list, MAX_SHORTCUTS))
        return false;
    for (var i = 0; i < list.length; i++) {
        var s = list[i];
        if (!s || typeof s !== "object" || !isText(s.name) || !isText(s.text) || !isText(s.keys))
            return false;
    }
    return true;
}

function perform(command) {
    switch (command.command) {
    case "setFrame":
        setFrame(command);
        break;
    case "zones":
        if (!isZones(command.cells)) {
            // No table: no moveStep until a readable one comes.
            refused(command, "cells unreadable or more than " + MAX_CELLS);
            if (move) {
                move.cells = [];
                move.cell = -1;
            }
            break;
        }
        if (move) {
            move.cells = command.cells;
            move.cell = cellAt(move.cells, pointer());
        }
        break;
    case "showPreview":
        if (!isRect(command.frame, 0)) {
            refused(command, "no valid frame");
            break;
        }
        zonesShown = false;
        showOutline(command.frame);
        break;
    case "showZones":
        // A plain script draws nothing of its own: KWin's outline, one rectangle, shows where the
        // window would go. The zones themselves would need a declarative script's windows.
        if (!isZonePreview(command)) {
            refused(command, "zones unreadable or more than " + MAX_ZONES + ", or no valid drop frame");
            zonesShown = false;
            workspace.hideOutline();
            break;
        }
        zonesShown = true;
        showOutline(command.drop);
        break;
    case "hidePreview":
        zonesShown = false;
        workspace.hideOutline();
        print("paneforge-agent: preview hidden");
        break;
    case "registerShortcuts":
        var list = command.shortcuts || [];
        if (!isShortcutList(list)) {
            refused(command, "shortcuts unreadable or more than " + MAX_SHORTCUTS);
            break;
        }
        for (var i = 0; i < list.length; i++) {
            var s = list[i];
            if (registeredShortcuts[s.name])
                continue;
            registeredShortcuts[s.name] = true;
            (function (name) {
                registerShortcut(name, s.text, s.keys, function () { shortcutPressed(name); });
            })(s.name);
        }
        report("shortcutsRegistered", { names: Object.keys(registeredShortcuts) });
        break;
    case "plan":
        setPlan(command);
        break;
    case "activate":
        if (!isText(command.id)) {
            refused(command, "no window id");
            break;
        }
        var w = windowsById[command.id];
        if (w && !w.deleted)
            api.setActive(w);
        break;
    default:
        print("paneforge-agent: unknown command " + command.command);
    }
}

// --- start -----------------------------------------------------------------------------------
api.onWindowAdded(function (w) {
    if (!w)
        return;
    if (!isReported(w)) {
        // Panels and docks are not reported as windows, but they change the work areas.
        report("screensChanged", { screens: api.screens() });
        return;
    }
    watch(w);
    report("windowAdded", { window: describe(w) });
});
api.onWindowRemoved(function (w) {
    var id = String(w.internalId);
    if (!watched[id]) {
        report("screensChanged", { screens: api.screens() });
        return;
    }
    delete watched[id];
    delete windowsById[id];
    var list = pending[id] || [];
    delete pending[id];
    for (var i = 0; i < list.length; i++)
        finishRequest(null, list[i], false, "window closed");
    if (move && move.window === w) {
        // KWin removed the window before it reported the end of its move (5.27 reports the end
        // first): Paneforge hears the move end, as at a release, before it hears the window went.
        move = null;
        report("moveFinished", { id: id, frame: rect(w.frameGeometry), pointer: pointer() });
        hideZones();
    }
    report("windowRemoved", { id: id });
});
api.onWindowActivated(function (w) {
    report("activated", { id: isReported(w) ? String(w.internalId) : null });
});
api.onScreensChanged(function () { report("screensChanged", { screens: api.screens() }); });

sayHello();
