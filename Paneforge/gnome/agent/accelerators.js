// Shortcut keys between Paneforge's spelling and the shell's: Qt's portable key combinations
// ("Ctrl+Alt+Left") as shell accelerators ("<Control><Alt>Left"), and accelerators in a form
// that compares equal for equal combinations. Plain functions of plain values.
/* exported shortcutKeyName, gnomeAcceleratorOf, normalAccelerator, hasCommandModifier, keyvalName */

// A protocol shortcut name ("paneforge-left1_3") as a GSettings key ("paneforge-left1-3"): keys
// allow only lower-case letters, digits and dashes.
function shortcutKeyName(name) {
    return name.toLowerCase().replace(/_/g, '-');
}

// Qt's portable key names that differ from the shell's key names.
const QT_KEY_NAMES = {
    Left: 'Left', Right: 'Right', Up: 'Up', Down: 'Down',
    Esc: 'Escape', Escape: 'Escape', Tab: 'Tab', Backtab: 'ISO_Left_Tab',
    Backspace: 'BackSpace', Return: 'Return', Enter: 'KP_Enter', Ins: 'Insert', Insert: 'Insert',
    Del: 'Delete', Delete: 'Delete', Home: 'Home', End: 'End', PgUp: 'Page_Up', PgDown: 'Page_Down',
    Space: 'space', Print: 'Print', Pause: 'Pause', Help: 'Help',
};
// X keysym names of the printable ASCII characters that are not letters or digits.
const PUNCTUATION_KEY_NAMES = {
    ' ': 'space', '!': 'exclam', '"': 'quotedbl', '#': 'numbersign', '$': 'dollar', '%': 'percent',
    '&': 'ampersand', "'": 'apostrophe', '(': 'parenleft', ')': 'parenright', '*': 'asterisk',
    '+': 'plus', ',': 'comma', '-': 'minus', '.': 'period', '/': 'slash', ':': 'colon',
    ';': 'semicolon', '<': 'less', '=': 'equal', '>': 'greater', '?': 'question', '@': 'at',
    '[': 'bracketleft', '\\': 'backslash', ']': 'bracketright', '^': 'asciicircum',
    '_': 'underscore', '`': 'grave', '{': 'braceleft', '|': 'bar', '}': 'braceright',
    '~': 'asciitilde',
};
const QT_MODIFIERS = { Ctrl: '<Control>', Alt: '<Alt>', Shift: '<Shift>', Meta: '<Super>' };

// A key combination in Qt's portable form ("Ctrl+Alt+Left", "Ctrl+Alt+U", "Ctrl+Alt++") as a
// shell accelerator ("<Control><Alt>Left"); null when a part is unknown, "" for no key.
// `keyvalNameOf(ch)` names the key that types a character (Clutter's keysym names).
function gnomeAcceleratorOf(keys, keyvalNameOf) {
    if (!keys)
        return '';
    let rest = keys;
    let modifiers = '';
    for (;;) {
        const plus = rest.indexOf('+');
        if (plus <= 0 || plus === rest.length - 1)
            break;
        const modifier = QT_MODIFIERS[rest.slice(0, plus)];
        if (!modifier)
            return null;
        modifiers += modifier;
        rest = rest.slice(plus + 1);
    }
    let key = null;
    if (QT_KEY_NAMES[rest])
        key = QT_KEY_NAMES[rest];
    else if (/^F([1-9]|1[0-9]|2[0-4])$/.test(rest))
        key = rest;
    else if ([...rest].length === 1)
        key = keyvalNameOf(rest.toLowerCase());
    return key ? modifiers + key : null;
}

// An accelerator in a form where equal combinations compare equal: modifiers in one order and
// spelling, the key in lower case ("<Primary><Alt>Left" and "<Alt><Control>left" alike).
const MODIFIER_ALIASES = {
    control: 'control', ctrl: 'control', primary: 'control', ctl: 'control', alt: 'alt',
    mod1: 'alt', shift: 'shift', super: 'super', mod4: 'super', meta: 'meta', hyper: 'hyper',
};
function normalAccelerator(accelerator) {
    const modifiers = new Set();
    let rest = accelerator;
    let match;
    while ((match = /^<([^>]+)>/.exec(rest))) {
        modifiers.add(MODIFIER_ALIASES[match[1].toLowerCase()] || match[1].toLowerCase());
        rest = rest.slice(match[0].length);
    }
    if (!rest)
        return null;
    return `${[...modifiers].sort().map(m => `<${m}>`).join('')}${rest.toLowerCase()}`;
}

// A global key without Ctrl, Alt or Super would be taken from every application: a bare letter,
// arrow or function key, or one with Shift alone (which types capitals). The same rule as
// Paneforge's own shortcut recorder.
function hasCommandModifier(accelerator) {
    return /<(Control|Alt|Super)>/.test(accelerator);
}

// Letters and digits name themselves; other characters by keysym name or, as xkbcommon
// accepts, by code point ("U00E4").
function keyvalName(ch) {
    return PUNCTUATION_KEY_NAMES[ch] || (/^[a-z0-9]$/.test(ch) ? ch
        : `U${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
}
