/* MinimalHotkeyDaemon: the floor for any shortcut program outside the window manager, for
 * bench/shortcut-latency: one passive grab (Shift+Super+Left, every lock variant), and on its
 * press one _NET_MOVERESIZE_WINDOW of the active window to the left half of a 1920x1080 screen.
 * No toolkit, no settings, no checks beyond what the measurement needs. Runs until killed. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

int main(void) {
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    xcb_atom_t moveresize = atom(c, "_NET_MOVERESIZE_WINDOW");
    /* evdev Left (105) + 8; Shift, Mod4 (Super on every keymap the rig uses); Lock and Mod2. */
    const xcb_keycode_t left = 113;
    const uint16_t modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (int i = 0; i < 4; ++i)
        xcb_grab_key(c, 1, root, modifiers | locks[i], left, XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
    xcb_flush(c);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c)) != NULL) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), NULL);
            if (property && xcb_get_property_value_length(property) == 4) {
                xcb_client_message_event_t message;
                memset(&message, 0, sizeof message);
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = *(xcb_window_t*)xcb_get_property_value(property);
                message.type = moveresize;
                /* north-west gravity, x y w h present, source: a pager */
                message.data.data32[0] = 1 | (0xF << 8) | (2 << 12);
                message.data.data32[1] = 0;
                message.data.data32[2] = 0;
                message.data.data32[3] = 960;
                message.data.data32[4] = 1080;
                xcb_send_event(c, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               (const char*)&message);
                xcb_flush(c);
            }
            free(property);
        }
        free(event);
    }
    return 0;
}
