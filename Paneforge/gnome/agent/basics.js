// What every part of Paneforge's GNOME Shell agent shares: its trace, rectangles as the protocol
// has them, and what a command may carry. Plain functions of plain values: nothing of the shell.
/* exported LIMITS, traceAgent, rectOf, sameRect, isValidRect, boundedText, shortJson */

// What a command may carry; anything beyond is refused or cut (README.md, "Safety"). Paneforge
// itself sends far less.
var LIMITS = {
    coordinate: 2 ** 24, // |x| and |y| of a rectangle, and its width and height
    zoneCells: 2048, // a screen's cells follow its zones (at most 128 a screen)
    zones: 128, // zones of a showZones command, and the highest zone number: a layout's zones
    menuItems: 64, // Paneforge's menu: 26 items and a few separators
    menuChoices: 64, // radio items of a submenu (the layouts)
    text: 256, // characters of a menu item's name, label or key text, or the menu's title
    shortcuts: 64, // entries of registerShortcuts; names in a plan (the schema has 41 keys)
    planScreens: 64, // entries of one shortcut in a plan
    windowIds: 4096, // a plan's leaveAlone
};

function traceAgent(message) {
    console.log(`Paneforge agent: ${message}`);
}

function rectOf(r) {
    return { x: r.x, y: r.y, width: r.width, height: r.height };
}

function sameRect(a, b) {
    return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

// A rectangle as the protocol has it: four integers, x and y within ±2^24, width and height
// from 0 to 2^24. Clutter takes a negative size for "natural size", and mutter is asked for
// no frame that no screen could hold.
function isValidRect(r) {
    if (!r || typeof r !== 'object')
        return false;
    const { x, y, width, height } = r;
    const limit = LIMITS.coordinate;
    return [x, y, width, height].every(Number.isInteger) && Math.abs(x) <= limit &&
        Math.abs(y) <= limit && width >= 0 && width <= limit && height >= 0 && height <= limit;
}

// A text for the shell's widgets, at most LIMITS.text characters.
function boundedText(value, fallback) {
    const text = value === undefined || value === null ? fallback : String(value);
    return text.length > LIMITS.text ? [...text].slice(0, LIMITS.text).join('') : text;
}

// A value for the log, cut short: commands are not logged in full.
function shortJson(value) {
    const text = JSON.stringify(value) || String(value);
    return text.length > 120 ? `${text.slice(0, 120)}...` : text;
}
