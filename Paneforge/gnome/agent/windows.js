// The shell's windows and screens as Paneforge sees them: which windows it arranges, how it
// names and describes them, the screens with their work areas, and the calls later shells
// changed.
/* exported Windows */

var Windows = class Windows {
    // basics: basics.js. identities: MonitorIdentities, who each monitor is.
    constructor(shell, basics, { identities }) {
        this._Meta = shell.Meta;
        this._Shell = shell.Shell;
        this._rectOf = basics.rectOf;
        this._identities = identities;
    }

    isNormal(window) {
        const { WindowType } = this._Meta;
        return !window.is_override_redirect() && !window.skip_taskbar &&
            [WindowType.NORMAL, WindowType.DIALOG, WindowType.MODAL_DIALOG]
                .includes(window.get_window_type());
    }

    idOf(window) {
        return String(window.get_id());
    }

    // Maximized in either direction counts: mutter's own edge tiling maximizes vertically, and
    // such a window keeps its height against any frame asked for. Shells from 49 on replaced
    // get_maximized() by get_maximize_flags() (their is_maximized() means both directions only).
    isMaximized(window) {
        return (typeof window.get_maximize_flags === 'function'
            ? window.get_maximize_flags() : window.get_maximized()) !== 0;
    }

    // From 49 on, unmaximize() takes no flags; the directions go to set_unmaximize_flags().
    unmaximize(window) {
        if (typeof window.set_unmaximize_flags === 'function')
            window.set_unmaximize_flags(this._Meta.MaximizeFlags.BOTH);
        else
            window.unmaximize(this._Meta.MaximizeFlags.BOTH);
    }

    appOf(window) {
        const app = this._Shell ? this._Shell.WindowTracker.get_default().get_window_app(window) : null;
        const id = app ? app.get_id() : null;
        if (id && !id.startsWith('window:'))
            return id.replace(/\.desktop$/, '');
        return window.get_wm_class() || '';
    }

    describe(window) {
        return {
            id: this.idOf(window),
            title: window.get_title() || '',
            app: this.appOf(window),
            pid: Math.max(0, window.get_pid()),
            frame: this._rectOf(window.get_frame_rect()),
            minimized: window.minimized,
        };
    }

    normalWindows() {
        return global.display.list_all_windows().filter(window => this.isNormal(window))
            .sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
    }

    find(id) {
        return global.display.list_all_windows().find(w => this.idOf(w) === id) || null;
    }

    // The primary screen first.
    screens() {
        const list = [];
        const count = global.display.get_n_monitors();
        const primary = global.display.get_primary_monitor();
        const order = [...Array(count).keys()].sort((a, b) => (b === primary) - (a === primary));
        const workspace = global.workspace_manager.get_active_workspace();
        for (const index of order) {
            // Named by index, which Paneforge needs only within this session; who the monitor
            // is comes with it once mutter said.
            list.push(Object.assign({
                name: `monitor-${index}`,
                frame: this._rectOf(global.display.get_monitor_geometry(index)),
                workArea: this._rectOf(workspace.get_work_area_for_monitor(index)),
            }, this._identities.of(index) || {}));
        }
        return list;
    }

    // The focused window if Paneforge arranges it.
    activeWindow() {
        const focus = global.display.focus_window;
        return focus && this.isNormal(focus) ? focus : null;
    }

    activeId() {
        const window = this.activeWindow();
        return window ? this.idOf(window) : null;
    }
};
