// Paneforge's agent inside GNOME Shell: reports screens, windows, focus and moves to Paneforge
// over its bridge, and carries out Paneforge's commands (frames, preview, shortcuts, menu). It
// makes no placement decision of its own. Here its parts are built and wired; each part is a
// file of its own. Shared by both entry points (legacy and module form): no file of the agent
// has an import or export statement; the entry point hands in the shell's modules and the parts.
/* exported createPaneforgeAgent */

// `shell` carries the shell's modules and the extension's own facts: Gio, GLib, Meta, Clutter,
// St, Shell, Main, PanelMenu, PopupMenu, settings (the extension's schema), shellVersion,
// iconPath (folder of the extension's icons), paneforgeProgram (the real path of the Paneforge
// that installed the extension, from its metadata.json). `parts`: each part file's
// declarations by the file's name (basics for basics.js, ...).
function createPaneforgeAgent(shell, parts) {
    const agent = buildAgent(shell, parts);
    return {
        enable: () => enableAgent(shell, agent),
        disable: () => disableAgent(agent),
    };
}

function buildAgent(shell, parts) {
    const { basics } = parts;
    const agent = { displaySignals: [] }; // [object, signal id] of the display's signals
    const report = (event, fields) => agent.bridge.report(event, fields);
    const identities = new parts.monitorIdentities.MonitorIdentities(shell, basics,
        { changed: () => report('screensChanged', { screens: windows.screens() }) });
    const windows = new parts.windows.Windows(shell, basics, { identities });
    const drags = new parts.drags.DragTracker(shell, basics, {
        windows, report, hasSession: () => agent.bridge.hasSession,
        // The zones belong to the drag: none stay behind when it ends.
        ended: () => agent.zoneOverlay.hide(),
    });
    const frames = new parts.frames.FrameSetter(shell, basics,
        { windows, report, FrameRequest: parts.frameRequest.FrameRequest });
    const pressPlan = new parts.pressPlan.PressPlan(basics, {
        windows, frames, drags, report,
        reportFirst: (event, fields, action) => agent.bridge.reportFirst(event, fields, action),
    });
    Object.assign(agent, {
        identities, windows, drags, frames, pressPlan,
        windowTracker: new parts.windowTracker.WindowTracker(shell, basics,
            { windows, report, isDragged: window => drags.window === window }),
        preview: new parts.preview.Preview(shell, basics),
        zoneOverlay: new parts.zoneOverlay.ZoneOverlay(shell, basics),
        dragSnapping: new parts.dragSnapping.DragSnapping(shell),
        shortcuts: new parts.shortcutKeys.ShortcutKeys(shell, basics, parts.accelerators,
            { report, pressed: name => pressPlan.pressed(name) }),
        menu: new parts.topBarMenu.TopBarMenu(shell, basics, { windows, report }),
    });
    agent.bridge = new parts.bridge.Bridge(shell, basics, {
        frameTimeoutMs: parts.frameRequest.FRAME_SET_TIMEOUT_MS,
        sessionStarted: () => {
            report('snapshot', agent.windowTracker.snapshot());
            // Paneforge snaps dragged windows from now on; it may switch that off again.
            agent.dragSnapping.set(true);
        },
        sessionEnded: () => endSession(agent),
        runCommand: command => runCommand(agent, basics, command),
    });
    return agent;
}

function enableAgent(shell, agent) {
    const { windows, windowTracker, drags, bridge } = agent;
    const report = (event, fields) => bridge.report(event, fields);
    const connect = (object, signal, handler) =>
        agent.displaySignals.push([object, object.connect(signal, handler)]);
    for (const window of global.display.list_all_windows())
        windowTracker.follow(window);
    connect(global.display, 'window-created',
        (display, window) => windowTracker.windowCreated(window));
    connect(global.display, 'notify::focus-window',
        () => report('activated', { id: windows.activeId() }));
    connect(global.display, 'grab-op-begin',
        (display, window, op, sprite) => drags.grabBegan(window, op, sprite));
    connect(global.display, 'grab-op-end', (display, window) => drags.grabEnded(window));
    connect(global.display, 'workareas-changed',
        () => report('screensChanged', { screens: windows.screens() }));
    connect(shell.Main.layoutManager, 'monitors-changed', () => {
        report('screensChanged', { screens: windows.screens() });
        agent.identities.refresh();
    });
    agent.identities.start();
    // The shell's value from an earlier run that ended while Paneforge had it off.
    agent.dragSnapping.set(false);
    bridge.start();
}

function disableAgent(agent) {
    agent.bridge.stop();
    agent.dragSnapping.set(false);
    agent.bridge.cancelCalls();
    for (const [object, id] of agent.displaySignals)
        object.disconnect(id);
    agent.displaySignals.length = 0;
    agent.identities.stop();
    agent.windowTracker.forgetAll();
    agent.preview.destroy();
    agent.zoneOverlay.destroy();
}

// What a session set up goes with it.
function endSession(agent) {
    agent.drags.cancel();
    agent.preview.hide();
    agent.zoneOverlay.hide();
    agent.dragSnapping.set(false);
    agent.menu.destroy();
    agent.shortcuts.clear();
    agent.pressPlan.clear();
    agent.frames.finishAll();
}

function runCommand(agent, basics, command) {
    switch (command.command) {
    case 'setFrame': agent.frames.set(command); break;
    case 'zones': agent.drags.setZones(command.cells); break;
    // Each of the three replaces what the others showed.
    case 'showPreview':
        agent.zoneOverlay.hide();
        agent.preview.show(command.frame);
        break;
    case 'showZones':
        agent.preview.hide();
        agent.zoneOverlay.show(command);
        break;
    case 'hidePreview':
        agent.preview.hide();
        agent.zoneOverlay.hide();
        break;
    case 'registerShortcuts': registerShortcuts(agent, basics, command); break;
    case 'activate': {
        const window = agent.windows.find(command.id);
        if (window)
            window.activate(global.get_current_time());
        break;
    }
    case 'menu': showMenu(agent, basics, command); break;
    case 'dragSnapping': agent.dragSnapping.set(command.enabled === true); break;
    case 'plan': agent.pressPlan.set(command); break;
    default: basics.traceAgent(`unknown command ${command.command}`);
    }
}

function registerShortcuts(agent, { LIMITS, traceAgent }, command) {
    let list = Array.isArray(command.shortcuts) ? command.shortcuts : [];
    if (list.length > LIMITS.shortcuts) {
        traceAgent(`registerShortcuts of ${list.length} shortcuts: the first ${LIMITS.shortcuts} taken`);
        list = list.slice(0, LIMITS.shortcuts);
    }
    agent.shortcuts.register(list);
}

function showMenu(agent, { LIMITS, traceAgent, boundedText }, command) {
    let items = Array.isArray(command.items) ? command.items : [];
    if (items.length > LIMITS.menuItems) {
        traceAgent(`menu of ${items.length} items: the first ${LIMITS.menuItems} shown`);
        items = items.slice(0, LIMITS.menuItems);
    }
    items = items.filter(item => item && typeof item === 'object').map(item => {
        if (item.choices === undefined)
            return item;
        let choices = Array.isArray(item.choices) ? item.choices : [];
        if (choices.length > LIMITS.menuChoices) {
            traceAgent(`submenu of ${choices.length} choices: the first ${LIMITS.menuChoices} shown`);
            choices = choices.slice(0, LIMITS.menuChoices);
        }
        return Object.assign({}, item, { choices });
    });
    agent.menu.set(items, boundedText(command.title, 'Paneforge'));
}
