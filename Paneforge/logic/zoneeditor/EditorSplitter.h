// EditorSplitter: a border between grid zones the editor draws and drags, in fractions of the
// visible frame. Runs along one grid line from one crossing of borders to the next, so moving it
// resizes only the zones on its two sides.
#pragma once

enum class SplitOrientation { vertical, horizontal };

struct EditorSplitter {
    SplitOrientation orientation = SplitOrientation::vertical;
    double position = 0; // x of a vertical splitter, y of a horizontal one
    double start = 0;    // where it begins along its line (y, or x)
    double end = 0;
    bool operator==(const EditorSplitter&) const = default;
};
