// Paneforge's agent, entry point for GNOME Shell 42 to 44 (extensions as imports.* scripts).
// The agent's files are shared with the module form for later shells.
/* exported init */
const { Gio, GLib, Meta, Clutter, St, Shell } = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;
const Config = imports.misc.config;
const ExtensionUtils = imports.misc.extensionUtils;

const Me = ExtensionUtils.getCurrentExtension();

// The agent's part files, as the module form imports them: each file's top-level functions
// and vars by the file's name.
function agentParts() {
    const parts = Me.imports;
    return {
        accelerators: parts.accelerators, basics: parts.basics, bridge: parts.bridge,
        dragSnapping: parts.dragSnapping, drags: parts.drags, frameRequest: parts.frameRequest,
        frames: parts.frames, monitorIdentities: parts.monitorIdentities,
        pressPlan: parts.pressPlan, preview: parts.preview,
        shortcutKeys: parts.shortcutKeys, topBarMenu: parts.topBarMenu,
        windowTracker: parts.windowTracker, windows: parts.windows, zoneOverlay: parts.zoneOverlay,
    };
}

class PaneforgeExtension {
    enable() {
        this._agent = Me.imports.agent.createPaneforgeAgent({
            Gio, GLib, Meta, Clutter, St, Shell, Main, PanelMenu, PopupMenu,
            settings: ExtensionUtils.getSettings(),
            shellVersion: Config.PACKAGE_VERSION,
            iconPath: `${Me.path}/icons`,
            // The program that installed the extension: the only owner of Paneforge's bus name
            // it answers.
            paneforgeProgram: Me.metadata['paneforge-program'],
        }, agentParts());
        this._agent.enable();
    }

    disable() {
        this._agent.disable();
        this._agent = null;
    }
}

function init() {
    return new PaneforgeExtension();
}
