// X11WindowState: what the window system knows of one client window, kept current by events;
// plain data, shared between the window system and the WindowRefs that name the window.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/desktoprules/WindowFit.h"
#include "logic/placement/Rect.h"

#include <xcb/xcb.h>

#include <array>
#include <optional>
#include <string>

struct X11WindowState {
    xcb_window_t client = XCB_WINDOW_NONE;
    // The client's ancestor just below the root (the window manager's frame), or the client.
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    // Root position of topLevel, and the client's offset inside it.
    long topX = 0, topY = 0;
    long offsetX = 0, offsetY = 0;
    // Where the client's parent (a frame or the manager's wrapper inside it) has its inside
    // origin, relative to topLevel: the client's own ConfigureNotify, relative to that parent,
    // then gives the offset without asking the server.
    long parentOffsetX = 0, parentOffsetY = 0;
    long width = 0, height = 0;
    // _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS: left, right, top, bottom.
    std::array<long, 4> frameExtents{};
    std::array<long, 4> clientSideShadow{};
    // WM_NORMAL_HINTS: minimum and maximum size, resize increments.
    SizeHints sizeHints;
    std::string title;
    // Set by a title PropertyNotify; the title is read again only when someone asks for it. A
    // client may rename itself thousands of times a second, and a round trip for each change
    // would leave every later event (hotkeys included) queued behind them.
    bool titleStale = false;
    std::optional<long> pid;
    std::string instanceName;
    std::string className;
    // _NET_WM_DESKTOP; none when unset, 0xFFFFFFFF on every desktop.
    std::optional<long> desktop;
    bool hidden = false;
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    bool fullscreen = false;
    // The window manager holds the keyboard on this window's frame: it is moving or resizing the
    // window itself, and may not take a request before it lets go.
    bool heldByWindowManager = false;
    bool valid = true;
    // The outer frame in window space, as last reported to the window manager.
    Rect frame;

    RootBox clientBox() const { return {topX + offsetX, topY + offsetY, width, height}; }
    // Client geometry grown by the decorations, shrunk by client-side shadows.
    RootBox outerBox() const {
        const RootBox c = clientBox();
        const std::array<long, 4> frame = decorations();
        const long left = frame[0] - clientSideShadow[0];
        const long right = frame[1] - clientSideShadow[1];
        const long top = frame[2] - clientSideShadow[2];
        const long bottom = frame[3] - clientSideShadow[3];
        return {c.x - left, c.y - top, c.width + left + right, c.height + top + bottom};
    }
    // A window manager that went away leaves _NET_FRAME_EXTENTS behind; a client that is a
    // child of the root has no decorations whatever the property says.
    std::array<long, 4> decorations() const {
        return topLevel == client ? std::array<long, 4>{} : frameExtents;
    }
    bool needsRestore() const { return maximizedVertically || maximizedHorizontally || fullscreen; }
};
