// Who each monitor is, as mutter knows it: its connector, vendor, product and serial, read from
// mutter's display configuration service (the shell has no other way to name them) without
// waiting, and again whenever the monitors change. Paneforge keeps each monitor's zone layout by
// these, so that unplugging, sleep or two identical monitors never swap layouts.
/* exported MonitorIdentities */

var DISPLAY_CONFIG = 'org.gnome.Mutter.DisplayConfig';

var MonitorIdentities = class MonitorIdentities {
    // basics: basics.js. changed: called when what is known changed.
    constructor(shell, basics, { changed }) {
        this._Gio = shell.Gio;
        this._Meta = shell.Meta;
        this._basics = basics;
        this._changed = changed;
        this._byIndex = new Map();
        this._cancellable = null;
        this._generation = 0;
        this._watch = 0;
        this._served = false;
    }

    // {connector, make, model, serial} of the monitor at this index; null while unknown.
    of(index) {
        return this._byIndex.get(index) || null;
    }

    // Asks whenever mutter's service appears (the shell enables extensions before mutter has
    // its name on the bus) and on refresh() while it is there.
    start() {
        const Gio = this._Gio;
        this._cancellable = new Gio.Cancellable();
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, DISPLAY_CONFIG,
            Gio.BusNameWatcherFlags.NONE, () => {
                this._served = true;
                this.refresh();
            }, () => {
                this._served = false;
            });
    }

    // Asks again; only the answer to the latest request counts.
    refresh() {
        if (!this._served || !this._cancellable)
            return;
        const Gio = this._Gio;
        const generation = ++this._generation;
        Gio.DBus.session.call(DISPLAY_CONFIG, '/org/gnome/Mutter/DisplayConfig',
            DISPLAY_CONFIG, 'GetCurrentState', null, null,
            Gio.DBusCallFlags.NONE, 5000, this._cancellable, (connection, result) => {
                let reply;
                try {
                    reply = connection.call_finish(result);
                } catch (e) {
                    if (!e.matches(Gio.IOErrorEnum, Gio.IOErrorEnum.CANCELLED))
                        this._basics.traceAgent(`monitors cannot be named: ${e.message}`);
                    return;
                }
                if (generation === this._generation)
                    this._take(reply.deepUnpack()[1]);
            });
    }

    stop() {
        if (this._watch)
            this._Gio.bus_unwatch_name(this._watch);
        this._watch = 0;
        this._served = false;
        if (this._cancellable)
            this._cancellable.cancel();
        this._cancellable = null;
        this._byIndex = new Map();
    }

    // monitors: [[connector, vendor, product, serial], modes, properties] each.
    _take(monitors) {
        const manager = this._monitorManager();
        if (!manager)
            return;
        const text = value => this._basics.boundedText(value, '');
        const byIndex = new Map();
        for (const [[connector, vendor, product, serial]] of monitors) {
            // The logical monitor (the shell's monitor index) that shows this one; mirrored
            // monitors share one, and the first keeps it.
            const index = manager.get_monitor_for_connector(connector);
            if (index >= 0 && !byIndex.has(index)) {
                byIndex.set(index, {
                    connector: text(connector), make: text(vendor), model: text(product),
                    serial: text(serial),
                });
            }
        }
        const same = byIndex.size === this._byIndex.size && [...byIndex].every(([index, id]) =>
            JSON.stringify(id) === JSON.stringify(this._byIndex.get(index)));
        this._byIndex = byIndex;
        if (!same)
            this._changed();
    }

    // GNOME 45 and later reach it through the backend; 43 and 44 have the singleton too.
    _monitorManager() {
        if (global.backend && typeof global.backend.get_monitor_manager === 'function')
            return global.backend.get_monitor_manager();
        const manager = this._Meta.MonitorManager;
        return manager && typeof manager.get === 'function' ? manager.get() : null;
    }
};
