// LostDisplay: Paneforge's one line when the X server goes away, then the exit. Our own connection
// and Qt's (on its event thread) can notice the loss at the same moment: the first caller prints,
// and the exit comes from the main thread after a best-effort save of settings written without a
// flush ("ignore this version"). Nothing else runs: everything else talks to the dead display.
#pragma once

class SettingsStore;

namespace LostDisplay {

// Once, from the main thread, before any display connection is opened.
void rememberMainThread();
// The settings to save on the way out; null when there are none (any more).
void saveOnLeaving(SettingsStore* settings);
[[noreturn]] void leave();
// Qt's X11 integration reports a broken connection with a warning of its own and, on its Xlib
// path, hands over to Xlib's default handler, which prints two more lines before it exits. The
// warning is where we take over, so the user sees one line whichever connection noticed first.
void takeOverQtsWarning();

} // namespace LostDisplay
