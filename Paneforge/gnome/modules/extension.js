// Paneforge's agent, entry point for GNOME Shell 45 and later (extensions as ES modules).
// The agent's files are shared with the legacy form; the installed copies of this form end
// with the export line that the module system needs.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Clutter from 'gi://Clutter';
import St from 'gi://St';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
import * as Config from 'resource:///org/gnome/shell/misc/config.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import * as accelerators from './accelerators.js';
import * as basics from './basics.js';
import * as bridge from './bridge.js';
import * as dragSnapping from './dragSnapping.js';
import * as drags from './drags.js';
import * as frameRequest from './frameRequest.js';
import * as frames from './frames.js';
import * as monitorIdentities from './monitorIdentities.js';
import * as pressPlan from './pressPlan.js';
import * as preview from './preview.js';
import * as shortcutKeys from './shortcutKeys.js';
import * as topBarMenu from './topBarMenu.js';
import * as windowTracker from './windowTracker.js';
import * as windows from './windows.js';
import * as zoneOverlay from './zoneOverlay.js';
import {createPaneforgeAgent} from './agent.js';

const agentParts = {
    accelerators, basics, bridge, dragSnapping, drags, frameRequest, frames, monitorIdentities,
    pressPlan, preview, shortcutKeys, topBarMenu, windowTracker, windows, zoneOverlay,
};

export default class PaneforgeExtension extends Extension {
    enable() {
        this._agent = createPaneforgeAgent({
            Gio, GLib, Meta, Clutter, St, Shell, Main, PanelMenu, PopupMenu,
            settings: this.getSettings(),
            shellVersion: Config.PACKAGE_VERSION,
            iconPath: `${this.path}/icons`,
            // The program that installed the extension: the only owner of Paneforge's bus name
            // it answers.
            paneforgeProgram: this.metadata['paneforge-program'],
        }, agentParts);
        this._agent.enable();
    }

    disable() {
        this._agent.disable();
        this._agent = null;
    }
}
