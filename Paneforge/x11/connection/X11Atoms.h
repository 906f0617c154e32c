// X11Atoms: every atom Paneforge's X11 adapters use, declared once and interned in one batch.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

// One line per atom; the table expands into the fields below and into the list of names.
#define PANEFORGE_X11_ATOMS(X)                                                                     \
    X(UTF8_STRING)                                                                                 \
    X(EDID)                                                                                        \
    X(WM_STATE)                                                                                    \
    X(WM_PROTOCOLS)                                                                                \
    X(MANAGER)                                                                                     \
    X(_NET_SUPPORTED)                                                                              \
    X(_NET_SUPPORTING_WM_CHECK)                                                                    \
    X(_NET_CLIENT_LIST)                                                                            \
    X(_NET_ACTIVE_WINDOW)                                                                          \
    X(_NET_WORKAREA)                                                                               \
    X(_NET_MOVERESIZE_WINDOW)                                                                      \
    X(_NET_REQUEST_FRAME_EXTENTS)                                                                  \
    X(_NET_FRAME_EXTENTS)                                                                          \
    X(_GTK_FRAME_EXTENTS)                                                                          \
    X(_NET_WM_NAME)                                                                                \
    X(_NET_WM_PID)                                                                                 \
    X(_NET_WM_DESKTOP)                                                                             \
    X(_NET_CURRENT_DESKTOP)                                                                        \
    X(_NET_WM_STRUT)                                                                               \
    X(_NET_WM_STRUT_PARTIAL)                                                                       \
    X(_NET_WM_STATE)                                                                               \
    X(_NET_WM_STATE_HIDDEN)                                                                        \
    X(_NET_WM_STATE_MAXIMIZED_VERT)                                                                \
    X(_NET_WM_STATE_MAXIMIZED_HORZ)                                                                \
    X(_NET_WM_STATE_FULLSCREEN)                                                                    \
    X(_NET_WM_WINDOW_TYPE)                                                                         \
    X(_NET_WM_WINDOW_TYPE_NORMAL)                                                                  \
    X(_NET_WM_WINDOW_TYPE_DIALOG)                                                                  \
    X(_NET_WM_WINDOW_TYPE_UTILITY)                                                                 \
    X(_NET_WM_WINDOW_TYPE_DOCK)                                                                    \
    X(_NET_WM_WINDOW_TYPE_DESKTOP)                                                                 \
    X(_NET_WM_WINDOW_TYPE_TOOLBAR)                                                                 \
    X(_NET_WM_WINDOW_TYPE_MENU)                                                                    \
    X(_NET_WM_WINDOW_TYPE_SPLASH)                                                                  \
    X(_NET_WM_WINDOW_TYPE_DROPDOWN_MENU)                                                           \
    X(_NET_WM_WINDOW_TYPE_POPUP_MENU)                                                              \
    X(_NET_WM_WINDOW_TYPE_TOOLTIP)                                                                 \
    X(_NET_WM_WINDOW_TYPE_NOTIFICATION)                                                            \
    X(_NET_WM_WINDOW_TYPE_COMBO)                                                                   \
    X(_NET_WM_WINDOW_TYPE_DND)                                                                     \
    X(_NET_WM_CM_S0)                                                                               \
    X(WM_S0)                                                                                       \
    X(TARGETS)                                                                                     \
    X(_PANEFORGE_ANSWER)

struct X11Atoms {
#define PANEFORGE_ATOM_FIELD(name) xcb_atom_t name = XCB_ATOM_NONE;
    PANEFORGE_X11_ATOMS(PANEFORGE_ATOM_FIELD)
#undef PANEFORGE_ATOM_FIELD

    // Interns every atom of the table: all requests first, then the replies (one round trip).
    static X11Atoms intern(xcb_connection_t* connection);
    // The name of an atom of the table, for traces; empty for any other atom.
    std::string_view nameOf(xcb_atom_t atom) const;
};
