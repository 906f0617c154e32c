// Paneforge's tray menu as a menu in the shell's top bar. Items: {name, label, accel, enabled},
// with `choices` [{label, checked}] a submenu of radio items, or {separator: true}. The same
// items again (a new language, a changed key, enabled or not, other choices) update the open
// menu in place.
/* exported TopBarMenu */

var TopBarMenu = class TopBarMenu {
    // windows: a Windows. report(event, fields): to Paneforge.
    constructor(shell, basics, { windows, report }) {
        this._shell = shell;
        this._boundedText = basics.boundedText;
        this._windows = windows;
        this._report = report;
        this._button = null;
        this._entries = new Map(); // name -> {item, accel, choices}
        this._layout = '';
    }

    set(items, title) {
        const boundedText = this._boundedText;
        const layout = JSON.stringify(items.map(i => (i.separator ? '-'
            : (Array.isArray(i.choices) ? '>' : '') + boundedText(i.name, ''))));
        if (!this._button || layout !== this._layout)
            this._build(items, title, layout);
        for (const item of items) {
            const entry = item.separator ? null : this._entries.get(boundedText(item.name, ''));
            if (!entry)
                continue;
            entry.item.label.text = boundedText(item.label || item.name, '');
            if (entry.accel)
                entry.accel.text = item.accel ? boundedText(item.accel, '') : '';
            entry.item.setSensitive(item.enabled !== false);
            if (Array.isArray(item.choices))
                this._setChoices(entry, boundedText(item.name, ''), item.choices);
        }
    }

    destroy() {
        if (this._button)
            this._button.destroy();
        this._button = null;
        this._entries.clear();
        this._layout = '';
    }

    _build(items, title, layout) {
        const { Gio, St, Main, PanelMenu, PopupMenu } = this._shell;
        this.destroy();
        const button = new PanelMenu.Button(0.0, title, false);
        const icon = new St.Icon({ style_class: 'system-status-icon' });
        icon.gicon = Gio.icon_new_for_string(`${this._shell.iconPath}/statusIcon.svg`);
        button.add_child(icon);
        for (const item of items) {
            if (item.separator)
                button.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
            else if (Array.isArray(item.choices))
                this._addSubmenu(button, this._boundedText(item.name, ''));
            else
                this._addItem(button, this._boundedText(item.name, ''));
        }
        // Paneforge refreshes the key texts when the menu opens, as its tray menu does.
        button.menu.connect('open-state-changed', (m, open) => {
            if (open)
                this._report('menuOpened', {});
        });
        Main.panel.addToStatusArea('paneforge', button);
        this._button = button;
        this._layout = layout;
    }

    _addItem(button, name) {
        const { Clutter, St, PopupMenu } = this._shell;
        const entry = new PopupMenu.PopupMenuItem(name);
        const accel = new St.Label({
            x_expand: true, x_align: Clutter.ActorAlign.END,
            style_class: 'popup-inactive-menu-item',
        });
        entry.add_child(accel);
        entry.connect('activate', () => this._report('menuActivated',
            { name, active: this._windows.activeId(), screens: this._windows.screens() }));
        button.menu.addMenuItem(entry);
        this._entries.set(name, { item: entry, accel });
    }

    _addSubmenu(button, name) {
        const { PopupMenu } = this._shell;
        const entry = new PopupMenu.PopupSubMenuMenuItem(name);
        button.menu.addMenuItem(entry);
        this._entries.set(name, { item: entry, accel: null, choices: '' });
    }

    // The radio items, rebuilt only when they changed; choosing one reports its place.
    _setChoices(entry, name, choices) {
        const { PopupMenu } = this._shell;
        const boundedText = this._boundedText;
        const shown = choices.filter(c => c && typeof c === 'object')
            .map(c => ({ label: boundedText(c.label, ''), checked: c.checked === true }));
        const key = JSON.stringify(shown);
        if (key === entry.choices)
            return;
        entry.choices = key;
        entry.item.menu.removeAll();
        shown.forEach((choice, place) => {
            const radio = new PopupMenu.PopupMenuItem(choice.label);
            radio.setOrnament(choice.checked ? PopupMenu.Ornament.DOT : PopupMenu.Ornament.NONE);
            radio.connect('activate', () => this._report('menuActivated', {
                name, choice: place, active: this._windows.activeId(),
                screens: this._windows.screens(),
            }));
            entry.item.menu.addMenuItem(radio);
        });
    }
};
