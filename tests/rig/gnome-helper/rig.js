// The GNOME rig's helper: a test-only extension that lets tests look inside the shell (windows,
// work areas, the pointer, the overview) and drive a virtual pointer and keyboard. It runs only
// in the rig's private session; nothing of Paneforge depends on it. Shared by both entry points
// (extension.js for GNOME 42 to 44, modules/extension.js for 45 and later): no import or export
// statement here; everything from the shell comes in through `shell`.
/* exported createRigHelper */

const BUS_NAME = 'org.paneforge.RigHelper';
const OBJECT_PATH = '/org/paneforge/RigHelper';
const INTERFACE = `<node>
  <interface name="org.paneforge.RigHelper">
    <method name="Eval">
      <arg type="s" name="code" direction="in"/>
      <arg type="s" name="json" direction="out"/>
    </method>
  </interface>
</node>`;

// `shell` carries Gio, GLib, Clutter, Meta, Shell, St and Main.
function createRigHelper(shell) {
    // Shell and St are unused here but in scope for the code tests evaluate.
    /* eslint-disable no-unused-vars */
    const { Gio, GLib, Clutter, Meta, Shell, St, Main } = shell;
    /* eslint-enable no-unused-vars */

    // Shells from 49 on read and set maximization through get_maximize_flags() and
    // set_(un)maximize_flags(); maximize() and unmaximize() lost their flags there.
    const maximizeFlags = w => typeof w.get_maximize_flags === 'function'
        ? w.get_maximize_flags() : w.get_maximized();
    const maximizeWindow = w => typeof w.set_maximize_flags === 'function'
        ? w.set_maximize_flags(Meta.MaximizeFlags.BOTH) : w.maximize(Meta.MaximizeFlags.BOTH);
    const unmaximizeWindow = w => typeof w.set_unmaximize_flags === 'function'
        ? w.set_unmaximize_flags(Meta.MaximizeFlags.BOTH) : w.unmaximize(Meta.MaximizeFlags.BOTH);
    // Shell 51 dropped Clutter.get_default_backend(); the stage's context (47 on) has the backend.
    const backend = () => typeof Clutter.get_default_backend === 'function'
        ? Clutter.get_default_backend() : global.stage.context.get_backend();

    // Functions the tests call through Eval, e.g. "rig.windows()".
    const rig = {
        ready() {
            return !Main.layoutManager._startingUp && !Main.overview.visible &&
                !Main.overview.animationInProgress;
        },
        hideOverview() {
            Main.overview.hide();
            return true;
        },
        windows() {
            return global.display.list_all_windows()
                .filter(w => w.get_window_type() === 0 && !w.is_override_redirect())
                .map(w => {
                    const f = w.get_frame_rect();
                    return {
                        id: w.get_id(), title: w.get_title(), wmClass: w.get_wm_class(),
                        x11: w.get_client_type() === 1, pid: w.get_pid(),
                        frame: [f.x, f.y, f.width, f.height], focused: w.has_focus(),
                        minimized: w.minimized, maximized: maximizeFlags(w),
                        fullscreen: w.is_fullscreen(), monitor: w.get_monitor(),
                    };
                });
        },
        window(title) {
            return rig.windows().find(w => w.title === title) || null;
        },
        _metaWindow(title) {
            const window = global.display.list_all_windows().find(w => w.get_title() === title);
            if (!window)
                throw new Error(`no window titled ${title}`);
            return window;
        },
        focus(title) {
            rig._metaWindow(title).activate(global.get_current_time());
            return true;
        },
        move(title, x, y, width, height) {
            const window = rig._metaWindow(title);
            if (maximizeFlags(window))
                unmaximizeWindow(window);
            window.move_resize_frame(true, x, y, width, height);
            return true;
        },
        // Moves a window by the shell's own call and resolves once its frame is there: what a move
        // costs without Paneforge and its bridge (the benchmark's baseline).
        moveAndWait(title, x, y, width, height) {
            const window = rig._metaWindow(title);
            return new Promise(resolve => {
                const there = () => {
                    const f = window.get_frame_rect();
                    return f.x === x && f.y === y && f.width === width && f.height === height;
                };
                const ids = [];
                const check = () => {
                    if (!there())
                        return;
                    ids.forEach(id => window.disconnect(id));
                    ids.length = 0;
                    resolve(true);
                };
                ids.push(window.connect('position-changed', check));
                ids.push(window.connect('size-changed', check));
                window.move_resize_frame(true, x, y, width, height);
                check();
            });
        },
        maximize(title) {
            maximizeWindow(rig._metaWindow(title));
            return true;
        },
        minimize(title) {
            rig._metaWindow(title).minimize();
            return true;
        },
        fullscreen(title) {
            rig._metaWindow(title).make_fullscreen();
            return true;
        },
        workArea(monitor) {
            const a = global.workspace_manager.get_active_workspace().get_work_area_for_monitor(monitor);
            return [a.x, a.y, a.width, a.height];
        },
        monitors() {
            const monitors = [];
            for (let i = 0; i < global.display.get_n_monitors(); i++) {
                const g = global.display.get_monitor_geometry(i);
                monitors.push([g.x, g.y, g.width, g.height]);
            }
            return monitors;
        },
        pointer() {
            const [x, y] = global.get_pointer();
            return [x, y];
        },
        _device(type) {
            const seat = backend().get_default_seat();
            if (!rig._devices)
                rig._devices = new Map();
            if (!rig._devices.has(type))
                rig._devices.set(type, seat.create_virtual_device(type));
            return rig._devices.get(type);
        },
        pointerTo(x, y) {
            rig._device(Clutter.InputDeviceType.POINTER_DEVICE).notify_absolute_motion(
                GLib.get_monotonic_time(), x, y);
            return true;
        },
        // Counts the moves and resizes the shell begins from now on (rig.grabs), whoever asks
        // for them: a test tells a drag the shell never began from one the agent missed.
        watchGrabs() {
            if (!rig._grabWatch)
                rig._grabWatch = global.display.connect('grab-op-begin', () => rig.grabs++);
            rig.grabs = 0;
            return true;
        },
        button(pressed) {
            rig._device(Clutter.InputDeviceType.POINTER_DEVICE).notify_button(
                GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY,
                pressed ? Clutter.ButtonState.PRESSED : Clutter.ButtonState.RELEASED);
            return true;
        },
        // Presses the keys named (Clutter key names: "Control_L", "Alt_L", "Left", "x") in order and
        // releases them in reverse order.
        keys(...names) {
            const keyboard = rig._device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
            const values = names.map(name => {
                const value = Clutter[`KEY_${name}`];
                if (value === undefined)
                    throw new Error(`unknown key ${name}`);
                return value;
            });
            for (const value of values)
                keyboard.notify_keyval(GLib.get_monotonic_time(), value, Clutter.KeyState.PRESSED);
            for (const value of values.reverse())
                keyboard.notify_keyval(GLib.get_monotonic_time(), value, Clutter.KeyState.RELEASED);
            return true;
        },
        // Presses (pressed true) or releases one key by its Clutter name ("Shift_L"), to hold a
        // modifier across other input.
        key(name, pressed) {
            const value = Clutter[`KEY_${name}`];
            if (value === undefined)
                throw new Error(`unknown key ${name}`);
            rig._device(Clutter.InputDeviceType.KEYBOARD_DEVICE).notify_keyval(
                GLib.get_monotonic_time(), value,
                pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
            return true;
        },
        // The actors of the top bar's right box, by their accessible names, so a test can find an
        // extension's menu button.
        panelButtons() {
            return Object.keys(Main.panel.statusArea);
        },
        // Every item of a top-bar menu: label, sensitivity and its key text.
        menuItems(role) {
            const indicator = Main.panel.statusArea[role];
            if (!indicator)
                return null;
            return indicator.menu._getMenuItems().map(item => ({
                label: item.label ? item.label.text : null,
                sensitive: item.sensitive === undefined ? true : item.sensitive,
                accel: item._paneforgeAccel ? item._paneforgeAccel.text : null,
            }));
        },
        activateMenuItem(role, label) {
            const indicator = Main.panel.statusArea[role];
            const item = indicator.menu._getMenuItems().find(i => i.label && i.label.text === label);
            if (!item)
                throw new Error(`no item ${label}`);
            indicator.menu.open();
            item.activate(Clutter.get_current_event());
            return true;
        },
        log: [],
    };

    class Helper {
        // The reply waits for a promise the code gives.
        EvalAsync(params, invocation) {
            const fail = e =>
                invocation.return_dbus_error('org.paneforge.RigHelper.Error', `${e}\n${e.stack}`);
            let value;
            try {
                // eslint-disable-next-line no-eval
                value = eval(params[0]);
            } catch (e) {
                fail(e);
                return;
            }
            Promise.resolve(value).then(result => {
                invocation.return_value(new GLib.Variant('(s)',
                    [JSON.stringify(result === undefined ? null : result)]));
            }).catch(fail);
        }
    }

    let exported = null;
    let nameId = 0;

    return {
        enable() {
            globalThis.rig = rig;
            // The seat announces a new virtual device asynchronously: created now, they are ready
            // long before a test first presses a key or moves the pointer.
            rig._device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
            rig._device(Clutter.InputDeviceType.POINTER_DEVICE);
            exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, new Helper());
            exported.export(Gio.DBus.session, OBJECT_PATH);
            nameId = Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
                null, null, null);
        },
        disable() {
            if (nameId)
                Gio.bus_unown_name(nameId);
            nameId = 0;
            if (exported)
                exported.unexport();
            exported = null;
            if (rig._grabWatch)
                global.display.disconnect(rig._grabWatch);
            rig._grabWatch = 0;
            delete globalThis.rig;
        },
    };
}
