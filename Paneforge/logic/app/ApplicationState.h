// ApplicationState: the process-wide facts that start-up decides and others read. Made once by
// main and passed by reference; it holds values only, no behaviour.
#pragma once

struct ApplicationState {
    // Whether Paneforge can control windows here (X11, an EWMH window manager, not Wayland).
    // False until start-up has checked it; set once per process.
    bool accessibilityGranted = false;
};
