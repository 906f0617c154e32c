// The GNOME rig's helper, entry point for GNOME Shell 45 and later (extensions as ES modules).
// The helper itself is ../rig.js, shared with the legacy form; its installed copy in this form
// ends with the export line that the module system needs.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Clutter from 'gi://Clutter';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {createRigHelper} from './rig.js';

export default class RigHelperExtension extends Extension {
    enable() {
        this._helper = createRigHelper({ Gio, GLib, Clutter, Meta, Shell, St, Main });
        this._helper.enable();
    }

    disable() {
        this._helper.disable();
        this._helper = null;
    }
}
