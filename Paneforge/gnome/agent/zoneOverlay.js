// A monitor's zones while a window is dragged over them: every zone faintly with its number, the
// zones a drop would cover in the preview's colour. Widgets above the windows, never taking input.
/* exported ZoneOverlay, readZoneCommand */

// The preview's light blue (preview.js) for the lit zones; the others only hinted at, so that the
// windows below stay readable.
const LIT_STYLE = 'background-color: rgba(133, 196, 255, 0.25); border: 2px solid rgba(133, 196, 255, 0.9);';
const FAINT_STYLE = 'background-color: rgba(133, 196, 255, 0.08); border: 1px solid rgba(133, 196, 255, 0.6);';
const NUMBER_STYLE = 'color: rgba(255, 255, 255, 0.9); font-size: 28px; font-weight: bold; ' +
    'text-shadow: 0 0 4px rgba(0, 0, 0, 0.8);';

// The command's zones and drop frame, or null with the reason when any part cannot be read: a
// command is drawn whole or not at all, so a zone left out never shifts the numbers the user
// sees. Numbers run from 1 to the zone count Paneforge keeps for a layout.
function readZoneCommand(basics, command) {
    const { LIMITS, isValidRect, rectOf } = basics;
    const zones = command ? command.zones : undefined;
    if (!Array.isArray(zones) || zones.length > LIMITS.zones)
        return { why: `${Array.isArray(zones) ? zones.length : 'no'} zones, at most ${LIMITS.zones}` };
    const read = [];
    for (const zone of zones) {
        if (!zone || typeof zone !== 'object' || !isValidRect(zone.frame) ||
            !Number.isInteger(zone.number) || zone.number < 1 || zone.number > LIMITS.zones ||
            typeof zone.lit !== 'boolean')
            return { why: `zone ${read.length}: a frame in range, a number from 1 to ${LIMITS.zones} and lit` };
        read.push({ frame: rectOf(zone.frame), number: zone.number, lit: zone.lit });
    }
    if (!isValidRect(command.drop))
        return { why: 'no drop frame in range' };
    return { zones: read, drop: rectOf(command.drop) };
}

var ZoneOverlay = class ZoneOverlay {
    constructor(shell, basics) {
        this._St = shell.St;
        this._Clutter = shell.Clutter;
        this._Main = shell.Main;
        this._basics = basics;
        this._group = null;
    }

    // Draws a showZones command, replacing what was drawn; a command that cannot be read draws
    // nothing and hides what was there.
    show(command) {
        const { shortJson, traceAgent } = this._basics;
        const read = readZoneCommand(this._basics, command);
        if (!read.zones) {
            traceAgent(`showZones refused: ${read.why}: ${shortJson(command && command.zones)}`);
            this.hide();
            return;
        }
        const group = this._ensureGroup();
        group.destroy_all_children();
        for (const zone of read.zones)
            group.add_child(this._zoneActor(zone));
        // Above the windows, below the top bar and menus, as the shell's own tile preview.
        this._Main.uiGroup.set_child_above_sibling(group, global.window_group);
        group.show();
    }

    hide() {
        if (!this._group)
            return;
        this._group.destroy_all_children();
        this._group.hide();
    }

    destroy() {
        if (this._group)
            this._group.destroy();
        this._group = null;
    }

    _ensureGroup() {
        if (!this._group) {
            // A plain actor at the stage's origin: zone frames are global coordinates.
            this._group = new this._Clutter.Actor({ name: 'paneforge-zones', reactive: false });
            this._Main.uiGroup.add_child(this._group);
        }
        return this._group;
    }

    _zoneActor({ frame, number, lit }) {
        const St = this._St;
        const Clutter = this._Clutter;
        const zone = new St.Widget({
            style: lit ? LIT_STYLE : FAINT_STYLE, reactive: false, can_focus: false,
            // A number larger than a narrow zone stays inside it.
            clip_to_allocation: true, layout_manager: new Clutter.BinLayout(),
            x: frame.x, y: frame.y, width: frame.width, height: frame.height,
        });
        zone.add_child(new St.Label({
            text: String(number), style: NUMBER_STYLE, reactive: false,
            x_align: Clutter.ActorAlign.CENTER, y_align: Clutter.ActorAlign.CENTER,
            x_expand: true, y_expand: true,
        }));
        return zone;
    }
};
