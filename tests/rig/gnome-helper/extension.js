// The GNOME rig's helper, entry point for GNOME Shell 42 to 44 (extensions as imports.* scripts).
// The helper itself is rig.js, shared with the module form (modules/) for later shells.
/* exported init enable disable */
const { Gio, GLib, Clutter, Meta, Shell, St } = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();

let helper = null;

function init() {
}

function enable() {
    helper = Me.imports.rig.createRigHelper({ Gio, GLib, Clutter, Meta, Shell, St, Main });
    helper.enable();
}

function disable() {
    helper.disable();
    helper = null;
}
