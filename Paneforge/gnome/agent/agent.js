// Paneforge's agent inside GNOME Shell: reports screens, windows, focus and moves to Paneforge
// over its bridge, and carries out Paneforge's commands (frames, preview, shortcuts, menu). It
// makes no placement decision of its own. Shared by both entry points (legacy and module form):
// no import or export statement here; everything from the shell comes in through `shell`.
/* exported createPaneforgeAgent, shortcutKeyName, gnomeAcceleratorOf, normalAccelerator, cellIndexAt */

const PROTOCOL = 1;
const BUS_NAME = 'com.brightfen.Paneforge';
const OBJECT_PATH = '/com/brightfen/Paneforge/Bridge';
const INTERFACE = 'com.brightfen.Paneforge.Bridge1';
// Above Paneforge's 15 s hold of a Pull, below nothing: a Pull that outlives it is an error.
const PULL_TIMEOUT_MS = 25000;
const CALL_TIMEOUT_MS = 5000;
// A Wayland client answers a new size in its own time: the frame is final when it equals the
// request, or when it has stayed put for a moment after the client's answer, or at the latest
// after the time-out.
const FRAME_SET_TIMEOUT_MS = 5000;
const FRAME_SETTLE_MS = 600;
const STATE_CHANGE_WAIT_MS = 2000;
const DRAG_POLL_MS = 10;
// The same light blue at a quarter opacity as Paneforge's own overlay window on X11.
const PREVIEW_STYLE = 'background-color: rgba(133, 196, 255, 0.25);';

// A protocol shortcut name ("paneforge-left1_3") as a GSettings key ("paneforge-left1-3"): keys
// allow only lower-case letters, digits and dashes.
function shortcutKeyName(name) {
    return name.toLowerCase().replace(/_/g, '-');
}

// Qt's portable key names that differ from the shell's key names.
const QT_KEY_NAMES = {
    Left: 'Left', Right: 'Right', Up: 'Up', Down: 'Down',
    Esc: 'Escape', Escape: 'Escape', Tab: 'Tab', Backtab: 'ISO_Left_Tab',
    Backspace: 'BackSpace', Return: 'Return', Enter: 'KP_Enter', Ins: 'Insert', Insert: 'Insert',
    Del: 'Delete', Delete: 'Delete', Home: 'Home', End: 'End', PgUp: 'Page_Up', PgDown: 'Page_Down',
    Space: 'space', Print: 'Print', Pause: 'Pause', Help: 'Help',
};
// X keysym names of the printable ASCII characters that are not letters or digits.
const PUNCTUATION_KEY_NAMES = {
    ' ': 'space', '!': 'exclam', '"': 'quotedbl', '#': 'numbersign', '$': 'dollar', '%': 'percent',
    '&': 'ampersand', "'": 'apostrophe', '(': 'parenleft', ')': 'parenright', '*': 'asterisk',
    '+': 'plus', ',': 'comma', '-': 'minus', '.': 'period', '/': 'slash', ':': 'colon',
    ';': 'semicolon', '<': 'less', '=': 'equal', '>': 'greater', '?': 'question', '@': 'at',
    '[': 'bracketleft', '\\': 'backslash', ']': 'bracketright', '^': 'asciicircum',
    '_': 'underscore', '`': 'grave', '{': 'braceleft', '|': 'bar', '}': 'braceright',
    '~': 'asciitilde',
};
const QT_MODIFIERS = { Ctrl: '<Control>', Alt: '<Alt>', Shift: '<Shift>', Meta: '<Super>' };

// A key combination in Qt's portable form ("Ctrl+Alt+Left", "Ctrl+Alt+U", "Ctrl+Alt++") as a
// shell accelerator ("<Control><Alt>Left"); null when a part is unknown, "" for no key.
// `keyvalName(ch)` names the key that types a character (Clutter's keysym names).
function gnomeAcceleratorOf(keys, keyvalName) {
    if (!keys)
        return '';
    let rest = keys;
    let modifiers = '';
    for (;;) {
        const plus = rest.indexOf('+');
        if (plus <= 0 || plus === rest.length - 1)
            break;
        const modifier = QT_MODIFIERS[rest.slice(0, plus)];
        if (!modifier)
            return null;
        modifiers += modifier;
        rest = rest.slice(plus + 1);
    }
    let key = null;
    if (QT_KEY_NAMES[rest])
        key = QT_KEY_NAMES[rest];
    else if (/^F([1-9]|1[0-9]|2[0-4])$/.test(rest))
        key = rest;
    else if ([...rest].length === 1)
        key = keyvalName(rest.toLowerCase());
    return key ? modifiers + key : null;
}

// An accelerator in a form where equal combinations compare equal: modifiers in one order and
// spelling, the key in lower case ("<Primary><Alt>Left" and "<Alt><Control>left" alike).
const MODIFIER_ALIASES = {
    control: 'control', ctrl: 'control', primary: 'control', ctl: 'control', alt: 'alt',
    mod1: 'alt', shift: 'shift', super: 'super', mod4: 'super', meta: 'meta', hyper: 'hyper',
};
function normalAccelerator(accelerator) {
    const modifiers = new Set();
    let rest = accelerator;
    let match;
    while ((match = /^<([^>]+)>/.exec(rest))) {
        modifiers.add(MODIFIER_ALIASES[match[1].toLowerCase()] || match[1].toLowerCase());
        rest = rest.slice(match[0].length);
    }
    if (!rest)
        return null;
    return `${[...modifiers].sort().map(m => `<${m}>`).join('')}${rest.toLowerCase()}`;
}

// The desktop's own key bindings: a shortcut of Paneforge's that is listed here does not reliably
// reach Paneforge (which of two bindings of one key wins is up to the shell).
const DESKTOP_KEYBINDING_SCHEMAS = [
    'org.gnome.desktop.wm.keybindings', 'org.gnome.shell.keybindings',
    'org.gnome.mutter.keybindings', 'org.gnome.mutter.wayland.keybindings',
    'org.gnome.settings-daemon.plugins.media-keys',
];

// The index of the first cell (half-open rectangle) that holds the point, -1 for none.
function cellIndexAt(cells, x, y) {
    for (let i = 0; i < cells.length; i++) {
        const c = cells[i];
        if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
            return i;
    }
    return -1;
}

function rectOf(r) {
    return { x: r.x, y: r.y, width: r.width, height: r.height };
}

// What a command may carry; anything beyond is refused or cut (README.md, "Safety"). Paneforge
// itself sends far less.
const LIMITS = {
    coordinate: 2 ** 24, // |x| and |y| of a rectangle, and its width and height
    zoneCells: 1024, // 13 drop zones a screen
    menuItems: 64, // Paneforge's menu: 23 items and a few separators
    text: 256, // characters of a menu item's name, label or key text, or the menu's title
    shortcuts: 64, // entries of registerShortcuts; names in a plan (the schema has 14 keys)
    planScreens: 64, // entries of one shortcut in a plan
    windowIds: 4096, // a plan's leaveAlone
};

// A rectangle as the protocol has it: four integers, x and y within ±2^24, width and height
// from 0 to 2^24. Clutter takes a negative size for "natural size", and mutter is asked for
// no frame that no screen could hold.
function isValidRect(r) {
    if (!r || typeof r !== 'object')
        return false;
    const { x, y, width, height } = r;
    const limit = LIMITS.coordinate;
    return [x, y, width, height].every(Number.isInteger) && Math.abs(x) <= limit &&
        Math.abs(y) <= limit && width >= 0 && width <= limit && height >= 0 && height <= limit;
}

// A text for the shell's widgets, at most LIMITS.text characters.
function boundedText(value, fallback) {
    const text = value === undefined || value === null ? fallback : String(value);
    return text.length > LIMITS.text ? [...text].slice(0, LIMITS.text).join('') : text;
}

// A value for the log, cut short: commands are not logged in full.
function shortJson(value) {
    const text = JSON.stringify(value) || String(value);
    return text.length > 120 ? `${text.slice(0, 120)}...` : text;
}

// A global key without Ctrl, Alt or Super would be taken from every application: a bare letter,
// arrow or function key, or one with Shift alone (which types capitals). The same rule as
// Paneforge's own shortcut recorder.
function hasCommandModifier(accelerator) {
    return /<(Control|Alt|Super)>/.test(accelerator);
}

function sameRect(a, b) {
    return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

// The whole agent. `shell` carries the shell's modules and the extension's own facts:
// Gio, GLib, Meta, Clutter, St, Main, PanelMenu, PopupMenu, settings (the extension's schema),
// shellVersion, iconPath (folder of the extension's icons), paneforgeProgram (the real path of
// the Paneforge that installed the extension, from its metadata.json).
function createPaneforgeAgent(shell) {
    const { Gio, GLib, Meta, Clutter, St, Main, PanelMenu, PopupMenu, settings } = shell;
    const mutterSettings = new Gio.Settings({ schema_id: 'org.gnome.mutter' });

    const trace = message => console.log(`Paneforge agent: ${message}`);

    // ---- windows ----------------------------------------------------------------------------

    const isNormal = window =>
        !window.is_override_redirect() && !window.skip_taskbar &&
        [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG]
            .includes(window.get_window_type());
    const idOf = window => String(window.get_id());
    // Maximized in either direction counts: mutter's own edge tiling maximizes vertically, and
    // such a window keeps its height against any frame asked for. Shells from 49 on replaced
    // get_maximized() by get_maximize_flags() (their is_maximized() means both directions only).
    const isMaximized = window => (typeof window.get_maximize_flags === 'function'
        ? window.get_maximize_flags() : window.get_maximized()) !== 0;
    // From 49 on, unmaximize() takes no flags; the directions go to set_unmaximize_flags().
    const unmaximize = window => {
        if (typeof window.set_unmaximize_flags === 'function')
            window.set_unmaximize_flags(Meta.MaximizeFlags.BOTH);
        else
            window.unmaximize(Meta.MaximizeFlags.BOTH);
    };
    const appOf = window => {
        const app = shell.Shell ? shell.Shell.WindowTracker.get_default().get_window_app(window) : null;
        const id = app ? app.get_id() : null;
        if (id && !id.startsWith('window:'))
            return id.replace(/\.desktop$/, '');
        return window.get_wm_class() || '';
    };
    const describe = window => ({
        id: idOf(window),
        title: window.get_title() || '',
        app: appOf(window),
        pid: Math.max(0, window.get_pid()),
        frame: rectOf(window.get_frame_rect()),
        minimized: window.minimized,
    });
    const normalWindows = () => global.display.list_all_windows().filter(isNormal)
        .sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
    const findWindow = id => global.display.list_all_windows().find(w => idOf(w) === id) || null;

    const screens = () => {
        const list = [];
        const count = global.display.get_n_monitors();
        const primary = global.display.get_primary_monitor();
        const order = [...Array(count).keys()].sort((a, b) => (b === primary) - (a === primary));
        const workspace = global.workspace_manager.get_active_workspace();
        for (const index of order) {
            list.push({
                name: `monitor-${index}`,
                frame: rectOf(global.display.get_monitor_geometry(index)),
                workArea: rectOf(workspace.get_work_area_for_monitor(index)),
            });
        }
        return list;
    };
    const activeId = () => {
        const focus = global.display.focus_window;
        return focus && isNormal(focus) ? idOf(focus) : null;
    };

    // ---- the bridge -------------------------------------------------------------------------

    let enabled = false;
    let paneforge = null; // the unique bus name of Paneforge's connection, once checked
    let session = null;
    let watchId = 0;
    let cancellable = null;

    // Any program of the user can take Paneforge's bus name while Paneforge is not running. The
    // agent answers only an owner whose process runs the program that installed the extension
    // (its real path, recorded in metadata.json by --install-gnome-extension). Each owner is
    // checked once: unique names are never reused, and every call goes to the unique name that
    // passed, so a later owner cannot slip in between the check and a call.
    const program = typeof shell.paneforgeProgram === 'string' &&
        shell.paneforgeProgram.startsWith('/') ? shell.paneforgeProgram : null;
    let candidate = null; // the owner being checked
    const bus = (method, parameters, replyType) => new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', method, parameters, new GLib.VariantType(replyType),
            Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, cancellable, (connection, result) => {
                try {
                    resolve(connection.call_finish(result).deep_unpack());
                } catch (e) {
                    reject(e);
                }
            });
    });
    // The link read in a worker thread of GIO's, not on the shell's main loop.
    const executableOf = pid => new Promise((resolve, reject) => {
        Gio.File.new_for_path(`/proc/${pid}/exe`).query_info_async('standard::symlink-target',
            Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, GLib.PRIORITY_DEFAULT, cancellable,
            (file, result) => {
                try {
                    resolve(file.query_info_finish(result).get_symlink_target());
                } catch (e) {
                    reject(e);
                }
            });
    });
    // A program replaced on disk while it runs (a package upgrade) reads "PATH (deleted)".
    const runsProgram = executable =>
        executable === program || executable === `${program} (deleted)`;
    const ownerAppeared = owner => {
        if (session)
            endSession();
        paneforge = null;
        candidate = owner;
        if (!program) {
            trace(`${BUS_NAME} owned by ${owner}, but no Paneforge program is recorded in ` +
                'metadata.json (paneforge --install-gnome-extension records it): not answered');
            return;
        }
        let pid = null;
        bus('GetConnectionUnixProcessID', new GLib.Variant('(s)', [owner]), '(u)').then(([id]) => {
            pid = id;
            return executableOf(pid);
        }).then(executable => {
            if (!enabled || candidate !== owner)
                return;
            if (!runsProgram(executable)) {
                trace(`${BUS_NAME} owned by ${owner}, process ${pid} running ${executable}, ` +
                    `not Paneforge (${program}): not answered`);
                return;
            }
            paneforge = owner;
            helloDelay = 0;
            hello();
        }).catch(e => {
            if (e.matches && e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                return;
            if (enabled && candidate === owner)
                trace(`${BUS_NAME} owned by ${owner}, process ${pid === null ? 'unknown' : pid}, ` +
                    `which could not be checked (${e.message}): not answered`);
        });
    };
    const ownerVanished = () => {
        candidate = null;
        paneforge = null;
        if (session)
            endSession();
    };

    const call = (method, message, timeout) => new Promise((resolve, reject) => {
        if (!paneforge) {
            reject(new Error('Paneforge is not on the bus'));
            return;
        }
        // Addressed to the unique name that owns Paneforge's well-known name: replies, and
        // therefore commands, come from that one connection and no other.
        Gio.DBus.session.call(paneforge, OBJECT_PATH, INTERFACE, method,
            new GLib.Variant('(s)', [JSON.stringify({ protocol: PROTOCOL, ...message })]),
            new GLib.VariantType('(s)'), Gio.DBusCallFlags.NO_AUTO_START, timeout, cancellable,
            (connection, result) => {
                try {
                    const [reply] = connection.call_finish(result).deep_unpack();
                    resolve(JSON.parse(reply));
                } catch (e) {
                    reject(e);
                }
            });
    });

    // While not null, reports wait here (see shortcutPressed).
    let heldReports = null;
    const report = (event, fields) => {
        if (!session)
            return;
        if (heldReports) {
            heldReports.push([event, fields]);
            return;
        }
        const ownSession = session;
        call('Report', { session: ownSession, event, ...fields }, CALL_TIMEOUT_MS).then(reply => {
            if (reply && reply.ok === false)
                handleRefusal(reply, ownSession, `${event} refused: ${reply.error}`);
        }).catch(e => {
            if (!e.matches || !e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                trace(`${event} not delivered: ${e.message}`);
        });
    };

    // Paneforge ended this session while it stays on the bus (it saw the shell's name change
    // hands after this agent had said hello): a new hello gets a new session, or the agent
    // would sit without one until Paneforge or the shell restarts.
    const handleRefusal = (reply, ownSession, message) => {
        trace(message);
        if (reply.error !== 'stale session' || session !== ownSession)
            return;
        endSession();
        if (enabled && paneforge && !helloRetry) {
            helloRetry = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 500, () => {
                helloRetry = 0;
                if (enabled && paneforge && !session)
                    hello();
                return GLib.SOURCE_REMOVE;
            });
        }
    };

    const snapshot = () => {
        // A native window the client has not sized yet is left to `announce`, as on creation:
        // Paneforge would take its 0x0 frame as a real one.
        const windows = normalWindows().filter(window => window.get_frame_rect().width > 0);
        for (const window of windows)
            announced.add(window);
        report('snapshot', { screens: screens(), windows: windows.map(describe), active: activeId() });
    };

    let helloRetry = 0;
    let helloDelay = 0;
    const hello = () => {
        if (helloRetry)
            GLib.source_remove(helloRetry);
        helloRetry = 0;
        call('Hello', {
            agent: 'gnome', agentVersion: shell.shellVersion,
            // Every frame request is answered within this; Paneforge waits a little longer.
            frameTimeoutMs: FRAME_SET_TIMEOUT_MS,
            capabilities: ['shortcuts', 'preview', 'move', 'menu', 'dragSnapping', 'plan'],
        }, CALL_TIMEOUT_MS).then(reply => {
            if (!reply || reply.ok !== true || typeof reply.session !== 'string') {
                trace(`Hello refused: ${reply && reply.error}`);
                return;
            }
            session = reply.session;
            helloDelay = 0;
            snapshot();
            // Paneforge snaps dragged windows from now on; it may switch that off again.
            setDragSnapping(true);
            pull(session);
        }).catch(e => {
            if (e.matches && e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                return;
            // Paneforge is on the bus but did not answer (busy starting): ask again, less often
            // each time, while it stays there.
            helloDelay = Math.min(Math.max(helloDelay * 2, 1000), 30000);
            trace(`Hello failed: ${e.message}; again in ${helloDelay / 1000} s`);
            helloRetry = GLib.timeout_add(GLib.PRIORITY_DEFAULT, helloDelay, () => {
                helloRetry = 0;
                if (paneforge && !session)
                    hello();
                return GLib.SOURCE_REMOVE;
            });
        });
    };

    const pull = ownSession => {
        if (session !== ownSession)
            return;
        call('Pull', { session: ownSession }, PULL_TIMEOUT_MS).then(reply => {
            if (session !== ownSession)
                return;
            if (!reply || reply.ok !== true) {
                handleRefusal(reply || {}, ownSession, `Pull refused: ${reply && reply.error}`);
                if (session === ownSession)
                    GLib.timeout_add(GLib.PRIORITY_DEFAULT, 1000, () => {
                        pull(ownSession);
                        return GLib.SOURCE_REMOVE;
                    });
                return;
            }
            for (const command of reply.commands || []) {
                try {
                    runCommand(command);
                } catch (e) {
                    trace(`command ${command.command} failed: ${e.message}`);
                }
            }
            pull(ownSession);
        }).catch(e => {
            if (e.matches && e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                return;
            // Paneforge busy or restarting: pull again shortly. When it leaves the bus, the name
            // watch ends the session, and a new Paneforge gets a new Hello.
            trace(`Pull failed: ${e.message}`);
            GLib.timeout_add(GLib.PRIORITY_DEFAULT, 1000, () => {
                pull(ownSession);
                return GLib.SOURCE_REMOVE;
            });
        });
    };

    const endSession = () => {
        session = null;
        cancelDrag();
        hidePreview();
        setDragSnapping(false);
        menu.destroy();
        shortcuts.clear();
        plan = { shortcuts: {}, leaveAlone: new Set() };
        for (const pending of frameRequests.values())
            pending.finish(false);
    };

    // ---- commands ---------------------------------------------------------------------------

    const runCommand = command => {
        switch (command.command) {
        case 'setFrame': setFrame(command); break;
        case 'zones': setZones(command.cells); break;
        case 'showPreview': showPreview(command.frame); break;
        case 'hidePreview': hidePreview(); break;
        case 'registerShortcuts': {
            let list = Array.isArray(command.shortcuts) ? command.shortcuts : [];
            if (list.length > LIMITS.shortcuts) {
                trace(`registerShortcuts of ${list.length} shortcuts: the first ${LIMITS.shortcuts} taken`);
                list = list.slice(0, LIMITS.shortcuts);
            }
            shortcuts.register(list);
            break;
        }
        case 'activate': {
            const window = findWindow(command.id);
            if (window)
                window.activate(global.get_current_time());
            break;
        }
        case 'menu': {
            let items = Array.isArray(command.items) ? command.items : [];
            if (items.length > LIMITS.menuItems) {
                trace(`menu of ${items.length} items: the first ${LIMITS.menuItems} shown`);
                items = items.slice(0, LIMITS.menuItems);
            }
            menu.set(items.filter(item => item && typeof item === 'object'),
                boundedText(command.title, 'Paneforge'));
            break;
        }
        case 'dragSnapping': setDragSnapping(command.enabled === true); break;
        case 'plan': setPlan(command); break;
        default: trace(`unknown command ${command.command}`);
        }
    };

    // setFrame: leave maximized and full-screen states, set the outer frame, report the real
    // frame once the window shows the requested one (or after a short wait, whatever it has).
    const frameRequests = new Map();
    // early: the move a shortcut's press made from the plan, completed without a request number.
    const setFrame = ({ request, id, frame, early }, knownWindow = null) => {
        const window = knownWindow || findWindow(id);
        const done = (ok, error) => report('frameSet', {
            ...(early ? { early: true } : { request }), id, ok,
            frame: window && ok ? rectOf(window.get_frame_rect()) : null,
            ...(error ? { error } : {}),
        });
        if (!isValidRect(frame)) {
            trace(`setFrame ${shortJson(id)} refused: frame ${shortJson(frame)} out of range`);
            done(false, 'frame out of range');
            return;
        }
        if (!window) {
            done(false, 'no such window');
            return;
        }
        const previous = frameRequests.get(id);
        if (previous)
            previous.finish(true);
        // A Wayland client answers leaving maximized or full screen in its own time, and a frame
        // asked for before that answer would be undone by it: the frame is asked for once the
        // client has answered (or after a moment, if it never does).
        const leaveState = window.is_fullscreen() || isMaximized(window);
        const waitForClient = leaveState &&
            window.get_client_type() === Meta.WindowClientType.WAYLAND;
        if (window.is_fullscreen())
            window.unmake_fullscreen();
        if (isMaximized(window))
            unmaximize(window);
        const target = rectOf(frame);
        const pending = {
            signals: [], timeout: 0, settle: 0, stateTimeout: 0, moved: false, sizeBefore: null,
        };
        pending.finish = ok => {
            if (frameRequests.get(id) !== pending)
                return;
            frameRequests.delete(id);
            for (const signal of pending.signals)
                window.disconnect(signal);
            for (const source of [pending.timeout, pending.settle, pending.stateTimeout]) {
                if (source)
                    GLib.source_remove(source);
            }
            done(ok, ok ? null : 'window closed');
        };
        const check = () => {
            if (pending.moved && sameRect(window.get_frame_rect(), target))
                pending.finish(true);
        };
        const move = () => {
            if (pending.moved)
                return;
            pending.moved = true;
            const before = window.get_frame_rect();
            pending.sizeBefore = { width: before.width, height: before.height };
            window.move_resize_frame(true, target.x, target.y, target.width, target.height);
            check();
        };
        const settle = () => {
            if (pending.settle)
                GLib.source_remove(pending.settle);
            pending.settle = GLib.timeout_add(GLib.PRIORITY_DEFAULT, FRAME_SETTLE_MS, () => {
                pending.settle = 0;
                pending.finish(true);
                return GLib.SOURCE_REMOVE;
            });
        };
        frameRequests.set(id, pending);
        pending.signals.push(window.connect('position-changed', check));
        pending.signals.push(window.connect('size-changed', () => {
            if (!pending.moved) {
                move();
                return;
            }
            check();
            if (frameRequests.get(id) !== pending)
                return;
            // The size the window had when the frame was asked for is no answer to it (a late
            // commit of an earlier configure). After leaving maximized or full screen a Wayland
            // client may commit the restored size late too: there only the frame asked for, or
            // the time-out, ends the wait.
            const now = window.get_frame_rect();
            if (waitForClient ||
                (now.width === pending.sizeBefore.width && now.height === pending.sizeBefore.height))
                return;
            settle();
        }));
        pending.signals.push(window.connect('unmanaged', () => pending.finish(false)));
        pending.timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, FRAME_SET_TIMEOUT_MS, () => {
            pending.timeout = 0;
            pending.finish(true);
            return GLib.SOURCE_REMOVE;
        });
        if (waitForClient) {
            pending.stateTimeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, STATE_CHANGE_WAIT_MS, () => {
                pending.stateTimeout = 0;
                move();
                return GLib.SOURCE_REMOVE;
            });
        } else {
            move();
        }
    };

    // ---- preview ----------------------------------------------------------------------------

    let preview = null;
    const showPreview = frame => {
        if (!isValidRect(frame)) {
            trace(`showPreview refused: frame ${shortJson(frame)} out of range`);
            return;
        }
        if (!preview) {
            preview = new St.Widget({ style: PREVIEW_STYLE, reactive: false, can_focus: false });
            Main.uiGroup.add_child(preview);
        }
        // Above the windows, below the top bar and menus, as the shell's own tile preview.
        Main.uiGroup.set_child_above_sibling(preview, global.window_group);
        preview.set_position(frame.x, frame.y);
        preview.set_size(frame.width, frame.height);
        preview.show();
    };
    const hidePreview = () => {
        if (preview)
            preview.hide();
    };

    // ---- drag snapping ----------------------------------------------------------------------

    // While Paneforge snaps dragged windows, mutter's own edge tiling would snap them too. The
    // user's value is kept in the extension's settings, so that it comes back even after the
    // shell died while it was off.
    const setDragSnapping = on => {
        if (on) {
            if (!settings.get_boolean('edge-tiling-saved')) {
                settings.set_boolean('user-edge-tiling', mutterSettings.get_boolean('edge-tiling'));
                settings.set_boolean('edge-tiling-saved', true);
            }
            mutterSettings.set_boolean('edge-tiling', false);
        } else if (settings.get_boolean('edge-tiling-saved')) {
            mutterSettings.set_boolean('edge-tiling', settings.get_boolean('user-edge-tiling'));
            settings.set_boolean('edge-tiling-saved', false);
        }
    };

    // Mutter adds a flag bit to moves that may leave the work area (a drag with the window-action
    // modifier, the keyboard's move); the move is the same. Shells before 44 have no such bit,
    // and from 48 on the bindings no longer name it (a keyboard move comes as 0x501, that is
    // KEYBOARD_MOVING with 0x400), so the bit is written out where the name is missing.
    const UNCONSTRAINED = Meta.GrabOp.WINDOW_FLAG_UNCONSTRAINED ?? 0x400;
    const MOVE_OPS = [Meta.GrabOp.MOVING, Meta.GrabOp.KEYBOARD_MOVING, Meta.GrabOp.MOVING_UNCONSTRAINED]
        .filter(op => op !== undefined);
    const drag = { window: null, sprite: null, cells: [], cell: -1, poll: 0, signal: 0 };
    // During a drag, the point that drives it: a finger on a touch screen moves no pointer. Shells
    // from 51 on name it in grab-op-begin; before, the pointer is all there is.
    const pointer = () => {
        if (drag.sprite) {
            const at = drag.sprite.get_coords();
            return { x: Math.round(at.x), y: Math.round(at.y) };
        }
        const [x, y] = global.get_pointer();
        return { x, y };
    };
    const checkCell = () => {
        if (!drag.window)
            return;
        const p = pointer();
        const cell = cellIndexAt(drag.cells, p.x, p.y);
        if (cell === drag.cell)
            return;
        drag.cell = cell;
        report('moveStep', { id: idOf(drag.window), frame: rectOf(drag.window.get_frame_rect()), pointer: p });
    };
    // A table that is too long or holds a rectangle out of range is refused whole: a cell left
    // out would shift the indexes Paneforge reads the moveStep events by.
    const setZones = cells => {
        if (!Array.isArray(cells) || cells.length > LIMITS.zoneCells || !cells.every(isValidRect)) {
            trace(`zones refused: ${Array.isArray(cells) ? `${cells.length} cells, ` +
                `at most ${LIMITS.zoneCells}, each a rectangle in range` : 'no cells'}`);
            drag.cells = [];
        } else {
            drag.cells = cells.map(rectOf);
        }
        checkCell();
    };
    const cancelDrag = () => {
        if (drag.poll)
            GLib.source_remove(drag.poll);
        if (drag.signal)
            drag.window.disconnect(drag.signal);
        Object.assign(drag, { window: null, sprite: null, cells: [], cell: -1, poll: 0, signal: 0 });
    };
    const onGrabBegin = (display, window, op, sprite) => {
        if (!session || !window || !isNormal(window) || !MOVE_OPS.includes(op & ~UNCONSTRAINED))
            return;
        cancelDrag();
        drag.window = window;
        drag.sprite = sprite && typeof sprite.get_coords === 'function' ? sprite : null;
        // The pointer can move while the window stays (held at the top edge): poll the pointer
        // as well as following the window.
        drag.signal = window.connect('position-changed', checkCell);
        drag.poll = GLib.timeout_add(GLib.PRIORITY_DEFAULT, DRAG_POLL_MS, () => {
            checkCell();
            return GLib.SOURCE_CONTINUE;
        });
        report('moveStarted', { id: idOf(window), frame: rectOf(window.get_frame_rect()), pointer: pointer(), screens: screens() });
    };
    const onGrabEnd = (display, window) => {
        if (!drag.window || (window && window !== drag.window))
            return;
        const moved = drag.window;
        const at = pointer();
        cancelDrag();
        report('moveFinished', { id: idOf(moved), frame: rectOf(moved.get_frame_rect()), pointer: at });
    };

    // ---- moving at the press ------------------------------------------------------------------
    // Paneforge's plan: for each shortcut, per screen, the frame a press gives a window there,
    // and the frames where a press means something else (Paneforge must answer first).
    let plan = { shortcuts: {}, leaveAlone: new Set() };
    const setPlan = command => {
        const shortcuts = command.shortcuts && typeof command.shortcuts === 'object'
            ? command.shortcuts : {};
        const leaveAlone = Array.isArray(command.leaveAlone) ? command.leaveAlone : [];
        const names = Object.keys(shortcuts);
        if (names.length > LIMITS.shortcuts || leaveAlone.length > LIMITS.windowIds ||
            names.some(name => Array.isArray(shortcuts[name]) &&
                shortcuts[name].length > LIMITS.planScreens)) {
            trace(`plan refused: ${names.length} shortcuts, ${leaveAlone.length} windows left alone`);
            plan = { shortcuts: {}, leaveAlone: new Set() };
            return;
        }
        plan = { shortcuts, leaveAlone: new Set(leaveAlone) };
    };
    const sameBox = (a, b) => !!a && !!b &&
        a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
    // The planned frame for a window at a press of name, or null when Paneforge must decide
    // first: no plan for it, a window left alone or dragged, its centre on no screen, a screen
    // whose work area changed since the plan, or a window already at one of the press's frames.
    const plannedFrame = (name, window, frame, screenList) => {
        const entries = plan.shortcuts[name];
        if (!Array.isArray(entries) || plan.leaveAlone.has(idOf(window)) || drag.window)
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
    };
    const shortcutPressed = name => {
        const focus = global.display.focus_window;
        const window = focus && isNormal(focus) ? focus : null;
        const id = window ? idOf(window) : null;
        const screenList = screens();
        const from = window ? rectOf(window.get_frame_rect()) : null;
        const target = window ? plannedFrame(name, window, from, screenList) : null;
        if (!target) {
            report('shortcut', { name, active: id, screens: screenList });
            return;
        }
        // The window moves first, as soon as possible; what the move reports waits until the
        // press has gone out, so that Paneforge learns of the move before the frame changes it
        // causes.
        heldReports = [];
        try {
            // The frame is asked for before setFrame's bookkeeping, which then finds it asked
            // for already; a window that must leave a state first is left to setFrame.
            if (!window.is_fullscreen() && !isMaximized(window))
                window.move_resize_frame(true, target.x, target.y, target.width, target.height);
            setFrame({ id, frame: target, early: true }, window);
        } finally {
            const held = heldReports;
            heldReports = null;
            report('shortcut', { name, active: id, screens: screenList, moved: { frame: target, from } });
            for (const [event, fields] of held)
                report(event, fields);
        }
        trace(`${name} moved ${id} at the press`);
    };

    // ---- shortcuts --------------------------------------------------------------------------

    // Which desktop binding holds each accelerator: "schema key", keyed by normalAccelerator.
    const desktopBindings = () => {
        const holders = new Map();
        const source = Gio.SettingsSchemaSource.get_default();
        for (const id of DESKTOP_KEYBINDING_SCHEMAS) {
            const schema = source.lookup(id, true);
            if (!schema)
                continue;
            const desktop = new Gio.Settings({ settings_schema: schema });
            for (const key of schema.list_keys()) {
                const type = schema.get_key(key).get_value_type().dup_string();
                const values = type === 'as' ? desktop.get_strv(key)
                    : type === 's' ? [desktop.get_string(key)] : [];
                for (const value of values) {
                    const normal = value ? normalAccelerator(value) : null;
                    if (normal && !holders.has(normal))
                        holders.set(normal, `${id} ${key}`);
                }
            }
        }
        return holders;
    };

    // Letters and digits name themselves; other characters by keysym name or, as xkbcommon
    // accepts, by code point ("U00E4").
    const keyvalName = ch => PUNCTUATION_KEY_NAMES[ch] || (/^[a-z0-9]$/.test(ch) ? ch
        : `U${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
    const shortcuts = {
        bound: new Set(),
        register(list) {
            const known = settings.settings_schema.list_keys();
            const holders = desktopBindings();
            const taken = {};
            const refused = {};
            for (const entry of list) {
                const name = entry && typeof entry.name === 'string' ? entry.name : null;
                const keys = entry && entry.keys !== undefined && entry.keys !== null ? entry.keys : '';
                const key = name !== null ? shortcutKeyName(name) : null;
                if (!known.includes(key)) {
                    trace(`no settings key for shortcut ${shortJson(name)}`);
                    continue;
                }
                const accelerator = typeof keys === 'string' && keys.length <= LIMITS.text
                    ? gnomeAcceleratorOf(keys, keyvalName) : null;
                if (accelerator === null) {
                    trace(`shortcut ${name}: cannot express ${shortJson(keys)}`);
                    continue;
                }
                if (accelerator && !hasCommandModifier(accelerator)) {
                    // Its earlier key, if any, is unbound too: it is no longer the user's choice.
                    trace(`shortcut ${name}: ${keys} has no Ctrl, Alt or Super: not bound`);
                    refused[name] = 'no modifier';
                    if (settings.get_strv(key).length > 0)
                        settings.set_strv(key, []);
                    continue;
                }
                const value = accelerator ? [accelerator] : [];
                const holder = accelerator ? holders.get(normalAccelerator(accelerator)) : null;
                if (holder)
                    taken[name] = holder;
                // Written only when different: each write rebuilds the shell's key table.
                if (JSON.stringify(settings.get_strv(key)) !== JSON.stringify(value))
                    settings.set_strv(key, value);
                if (!this.bound.has(name)) {
                    Main.wm.addKeybinding(key, settings, Meta.KeyBindingFlags.NONE,
                        shell.Shell.ActionMode.NORMAL | shell.Shell.ActionMode.OVERVIEW,
                        () => shortcutPressed(name));
                    this.bound.add(name);
                }
            }
            report('shortcutsRegistered', { names: [...this.bound], taken, refused });
        },
        clear() {
            for (const name of this.bound)
                Main.wm.removeKeybinding(shortcutKeyName(name));
            this.bound.clear();
        },
    };

    // ---- the top-bar menu -------------------------------------------------------------------

    // Items: {name, label, accel, enabled} or {separator: true}. The same items again (a new
    // language, a changed key, enabled or not) update the open menu in place.
    const menu = {
        button: null,
        entries: new Map(), // name -> {item, label}
        layout: '',
        set(items, title) {
            const layout = JSON.stringify(items.map(i => (i.separator ? '-' : boundedText(i.name, ''))));
            if (!this.button || layout !== this.layout)
                this.build(items, title, layout);
            for (const item of items) {
                const entry = item.separator ? null : this.entries.get(boundedText(item.name, ''));
                if (!entry)
                    continue;
                entry.item.label.text = boundedText(item.label || item.name, '');
                entry.accel.text = item.accel ? boundedText(item.accel, '') : '';
                entry.item.setSensitive(item.enabled !== false);
            }
        },
        build(items, title, layout) {
            this.destroy();
            const button = new PanelMenu.Button(0.0, title, false);
            const icon = new St.Icon({ style_class: 'system-status-icon' });
            icon.gicon = Gio.icon_new_for_string(`${shell.iconPath}/statusIcon.svg`);
            button.add_child(icon);
            for (const item of items) {
                if (item.separator) {
                    button.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
                    continue;
                }
                const name = boundedText(item.name, '');
                const entry = new PopupMenu.PopupMenuItem(name);
                const accel = new St.Label({
                    x_expand: true, x_align: Clutter.ActorAlign.END,
                    style_class: 'popup-inactive-menu-item',
                });
                entry.add_child(accel);
                entry.connect('activate', () =>
                    report('menuActivated', { name, active: activeId(), screens: screens() }));
                button.menu.addMenuItem(entry);
                this.entries.set(name, { item: entry, accel });
            }
            // Paneforge refreshes the key texts when the menu opens, as its tray menu does.
            button.menu.connect('open-state-changed', (m, open) => {
                if (open)
                    report('menuOpened', {});
            });
            Main.panel.addToStatusArea('paneforge', button);
            this.button = button;
            this.layout = layout;
        },
        destroy() {
            if (this.button)
                this.button.destroy();
            this.button = null;
            this.entries.clear();
            this.layout = '';
        },
    };

    // ---- window and screen signals ----------------------------------------------------------

    const windowSignals = new Map(); // window -> [signal ids]
    const pendingFrames = new Map(); // window -> idle source
    const follow = window => {
        if (windowSignals.has(window))
            return;
        const frameChanged = () => {
            if (!announced.has(window)) {
                announce(window);
                return;
            }
            if (!isNormal(window) || drag.window === window || pendingFrames.has(window))
                return;
            // One report per main-loop pass: a resize brings position and size together.
            pendingFrames.set(window, GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
                pendingFrames.delete(window);
                report('frameChanged', { id: idOf(window), frame: rectOf(window.get_frame_rect()) });
                return GLib.SOURCE_REMOVE;
            }));
        };
        const changed = () => {
            if (announced.has(window) && isNormal(window))
                report('windowChanged', { window: describe(window) });
        };
        windowSignals.set(window, [
            window.connect('position-changed', frameChanged),
            window.connect('size-changed', frameChanged),
            window.connect('notify::title', changed),
            window.connect('notify::minimized', changed),
            window.connect('unmanaged', () => {
                forget(window);
                if (announced.has(window))
                    report('windowRemoved', { id: idOf(window) });
            }),
        ]);
    };
    const forget = window => {
        for (const id of windowSignals.get(window) || [])
            window.disconnect(id);
        windowSignals.delete(window);
        if (pendingFrames.has(window))
            GLib.source_remove(pendingFrames.get(window));
        pendingFrames.delete(window);
    };

    const displaySignals = [];
    // A window is reported once the shell has placed it: at creation a Wayland window has no
    // size yet, and an X11 window may already be shown by the time its signals are connected.
    const announced = new WeakSet();
    const announce = window => {
        if (announced.has(window) || !windowSignals.has(window) || !isNormal(window) ||
            window.get_frame_rect().width <= 0)
            return;
        announced.add(window);
        report('windowAdded', { window: describe(window) });
    };
    const onWindowCreated = (display, window) => {
        follow(window);
        const shown = window.connect('shown', () => {
            window.disconnect(shown);
            announce(window);
        });
        GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            announce(window);
            return GLib.SOURCE_REMOVE;
        });
    };

    return {
        enable() {
            enabled = true;
            cancellable = new Gio.Cancellable();
            for (const window of global.display.list_all_windows())
                follow(window);
            displaySignals.push([global.display, global.display.connect('window-created', onWindowCreated)]);
            displaySignals.push([global.display, global.display.connect('notify::focus-window',
                () => report('activated', { id: activeId() }))]);
            displaySignals.push([global.display, global.display.connect('grab-op-begin', onGrabBegin)]);
            displaySignals.push([global.display, global.display.connect('grab-op-end', onGrabEnd)]);
            displaySignals.push([global.display, global.display.connect('workareas-changed',
                () => report('screensChanged', { screens: screens() }))]);
            displaySignals.push([Main.layoutManager, Main.layoutManager.connect('monitors-changed',
                () => report('screensChanged', { screens: screens() }))]);
            // The shell's value from an earlier run that ended while Paneforge had it off.
            setDragSnapping(false);
            watchId = Gio.bus_watch_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameWatcherFlags.NONE,
                (connection, name, owner) => {
                    if (enabled)
                        ownerAppeared(owner);
                },
                ownerVanished);
        },
        disable() {
            enabled = false;
            if (helloRetry)
                GLib.source_remove(helloRetry);
            helloRetry = 0;
            if (watchId)
                Gio.bus_unwatch_name(watchId);
            watchId = 0;
            if (session)
                endSession();
            setDragSnapping(false);
            cancellable.cancel();
            paneforge = null;
            candidate = null;
            for (const [object, id] of displaySignals)
                object.disconnect(id);
            displaySignals.length = 0;
            for (const window of [...windowSignals.keys()])
                forget(window);
            if (preview)
                preview.destroy();
            preview = null;
        },
    };
}
