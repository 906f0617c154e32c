"""What the rig tests of zone layouts on every desktop share: a user's layout file as another
program writes it, how close a zone's frame must be, and what the zone editor's trace says of
its zones and buttons."""

import re

# A user's three-column layout as FancyZones writes it (custom-layouts.json).
FANCYZONES_THREE_COLUMNS = {"custom-layouts": [{
    "uuid": "{5B1C93B0-6F8C-4C36-9D5A-3A4F1B2C7D10}", "name": "Three columns", "type": "grid",
    "info": {"rows": 1, "columns": 3, "rows-percentage": [10000],
             "columns-percentage": [3333, 3334, 3333], "cell-child-map": [[0, 1, 2]],
             "show-spacing": False, "spacing": 0, "sensitivity-radius": 20}}]}

# One whole zone, for the zone editor to split.
FANCYZONES_WHOLE = {"custom-layouts": [{
    "uuid": "{5B1C93B0-6F8C-4C36-9D5A-3A4F1B2C7D11}", "name": "Whole", "type": "grid",
    "info": {"rows": 1, "columns": 1, "rows-percentage": [10000],
             "columns-percentage": [10000], "cell-child-map": [[0]],
             "show-spacing": False, "spacing": 0, "sensitivity-radius": 20}}]}

# Another whole zone, for the same layout made with the keyboard alone.
FANCYZONES_WHOLE_FOR_KEYS = {"custom-layouts": [{
    "uuid": "{5B1C93B0-6F8C-4C36-9D5A-3A4F1B2C7D12}", "name": "Keyboard made", "type": "grid",
    "info": {"rows": 1, "columns": 1, "rows-percentage": [10000],
             "columns-percentage": [10000], "cell-child-map": [[0]],
             "show-spacing": False, "spacing": 0, "sensitivity-radius": 20}}]}

# The keyboard-alone edit: Tab and S split the whole zone in halves and the right half in
# quarters; Tab past the zones reaches the first splitter, twenty 1 % steps left put it at 30 %;
# back to zone 2, M and Right merge it with zone 3; Ctrl+S saves. Key names as X11 has them.
KEYBOARD_ALONE_STEPS = [["Tab", "s"], ["Tab", "s"], ["Tab", "Tab"] + ["Left"] * 20,
                        ["shift+Tab", "shift+Tab", "m", "Right"], ["ctrl+s"]]
# The zones the editor shows after each step.
KEYBOARD_ALONE_ZONES = [2, 3, 3, 2, None]


def close_to(frame, want, slack=1):
    """Each edge within a pixel: a zone's edges are rounded from fractions of the work area."""
    if not frame or len(frame) != 4:
        return False
    fx, fy, fw, fh = frame
    wx, wy, ww, wh = want
    return all(abs(a - b) <= slack
               for a, b in ((fx, wx), (fy, wy), (fx + fw, wx + ww), (fy + fh, wy + wh)))


# The zone editor's line about what it shows: name, connector, window size, visible part, zones.
ZONE_EDITOR_LINE = re.compile(r"zone editor: (.+) on (\S+), size \((\d+), (\d+), (\d+), (\d+)\), "
                              r"visible \((\d+), (\d+), (\d+), (\d+)\), zones(.*)")


def editor_zones(trace, count):
    """The zones of the editor's latest line in the trace (number, x, y, width, height, in the
    window's pixels), if it shows `count` of them; None otherwise."""
    for line in reversed(trace.splitlines()):
        m = ZONE_EDITOR_LINE.search(line)
        if m:
            zones = re.findall(r" (\d+) \((\d+), (\d+), (\d+), (\d+)\)", m.group(11))
            return zones if len(zones) == count else None
    return None


def editor_button_centre(trace, name):
    """The centre of the editor's toolbar button `name`, in the window's pixels, from the trace's
    latest list of its controls that has it; None when none has."""
    for line in reversed(trace.splitlines()):
        if "zone editor: controls" in line:
            m = re.search(" %s \\((\\d+), (\\d+), (\\d+), (\\d+)\\)" % name, line)
            if m:
                bx, by, bw, bh = (int(v) for v in m.groups())
                return bx + bw // 2, by + bh // 2
    return None
