// Paneforge's shortcuts as the shell's key bindings: their keys stored in the extension's schema
// (the shell's key table follows it), each press handed on, and the desktop's own bindings of
// the same keys reported.
/* exported ShortcutKeys */

// The desktop's own key bindings: a shortcut of Paneforge's that is listed here does not reliably
// reach Paneforge (which of two bindings of one key wins is up to the shell).
const DESKTOP_KEYBINDING_SCHEMAS = [
    'org.gnome.desktop.wm.keybindings', 'org.gnome.shell.keybindings',
    'org.gnome.mutter.keybindings', 'org.gnome.mutter.wayland.keybindings',
    'org.gnome.settings-daemon.plugins.media-keys',
];

var ShortcutKeys = class ShortcutKeys {
    // accelerators: accelerators.js. report(event, fields): to Paneforge. pressed(name): a
    // shortcut's key was pressed.
    constructor(shell, basics, accelerators, { report, pressed }) {
        this._shell = shell;
        this._basics = basics;
        this._accelerators = accelerators;
        this._report = report;
        this._pressed = pressed;
        this._bound = new Set();
    }

    // list: registerShortcuts' entries, {name, keys}.
    register(list) {
        const known = this._shell.settings.settings_schema.list_keys();
        const holders = this._desktopBindings();
        const taken = {};
        const refused = {};
        for (const entry of list)
            this._registerOne(entry, known, holders, { taken, refused });
        this._report('shortcutsRegistered', { names: [...this._bound], taken, refused });
    }

    clear() {
        for (const name of this._bound)
            this._shell.Main.wm.removeKeybinding(this._accelerators.shortcutKeyName(name));
        this._bound.clear();
    }

    // known: the schema's keys. holders: _desktopBindings(). Fills outcome.taken and
    // outcome.refused as shortcutsRegistered names them.
    _registerOne(entry, known, holders, outcome) {
        const { shortcutKeyName, gnomeAcceleratorOf, normalAccelerator, hasCommandModifier, keyvalName } =
            this._accelerators;
        const { LIMITS, shortJson, traceAgent } = this._basics;
        const settings = this._shell.settings;
        const name = entry && typeof entry.name === 'string' ? entry.name : null;
        const keys = entry && entry.keys !== undefined && entry.keys !== null ? entry.keys : '';
        const key = name !== null ? shortcutKeyName(name) : null;
        if (!known.includes(key)) {
            traceAgent(`no settings key for shortcut ${shortJson(name)}`);
            return;
        }
        const accelerator = typeof keys === 'string' && keys.length <= LIMITS.text
            ? gnomeAcceleratorOf(keys, keyvalName) : null;
        if (accelerator === null) {
            traceAgent(`shortcut ${name}: cannot express ${shortJson(keys)}`);
            return;
        }
        if (accelerator && !hasCommandModifier(accelerator)) {
            // Its earlier key, if any, is unbound too: it is no longer the user's choice.
            traceAgent(`shortcut ${name}: ${keys} has no Ctrl, Alt or Super: not bound`);
            outcome.refused[name] = 'no modifier';
            if (settings.get_strv(key).length > 0)
                settings.set_strv(key, []);
            return;
        }
        const value = accelerator ? [accelerator] : [];
        const holder = accelerator ? holders.get(normalAccelerator(accelerator)) : null;
        if (holder)
            outcome.taken[name] = holder;
        // Written only when different: each write rebuilds the shell's key table.
        if (JSON.stringify(settings.get_strv(key)) !== JSON.stringify(value))
            settings.set_strv(key, value);
        this._bind(name, key);
    }

    _bind(name, key) {
        if (this._bound.has(name))
            return;
        const { Main, Meta, Shell, settings } = this._shell;
        Main.wm.addKeybinding(key, settings, Meta.KeyBindingFlags.NONE,
            Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW, () => this._pressed(name));
        this._bound.add(name);
    }

    // Which desktop binding holds each accelerator: "schema key", keyed by normalAccelerator.
    _desktopBindings() {
        const { Gio } = this._shell;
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
                    const normal = value ? this._accelerators.normalAccelerator(value) : null;
                    if (normal && !holders.has(normal))
                        holders.set(normal, `${id} ${key}`);
                }
            }
        }
        return holders;
    }
};
