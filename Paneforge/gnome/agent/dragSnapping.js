// While Paneforge snaps dragged windows, mutter's own edge tiling would snap them too: it is
// off meanwhile. The user's value is kept in the extension's settings, so that it comes back
// even after the shell died while it was off.
/* exported DragSnapping */

var DragSnapping = class DragSnapping {
    // shell.settings: the extension's schema.
    constructor(shell) {
        this._settings = shell.settings;
        this._mutterSettings = new shell.Gio.Settings({ schema_id: 'org.gnome.mutter' });
    }

    // on: Paneforge snaps dragged windows.
    set(on) {
        const settings = this._settings;
        if (on) {
            if (!settings.get_boolean('edge-tiling-saved')) {
                settings.set_boolean('user-edge-tiling', this._mutterSettings.get_boolean('edge-tiling'));
                settings.set_boolean('edge-tiling-saved', true);
            }
            this._mutterSettings.set_boolean('edge-tiling', false);
        } else if (settings.get_boolean('edge-tiling-saved')) {
            this._mutterSettings.set_boolean('edge-tiling', settings.get_boolean('user-edge-tiling'));
            settings.set_boolean('edge-tiling-saved', false);
        }
    }
};
