/* pf-fake-input: drives KWin's pointer and keyboard through its fake-input protocol, for tests on
 * the Wayland rig (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 lets any client use it).
 *
 *   pf-fake-input STEP...
 *     move X Y        pointer to global logical coordinates
 *     down | up       left button pressed or released
 *     key CODE down|up|tap
 *                     a Linux evdev key code (KEY_LEFTCTRL 29, KEY_LEFTALT 56, KEY_LEFT 105)
 *     sleep MS        wait, flushing what was sent first
 *   pf-fake-input -   the steps from standard input, a line at a time, "ok" printed after each
 *                     line; the connection stays open until the input ends. KWin 6 lets go of
 *                     what a disconnecting client holds, so a drag that is pressed in one step
 *                     and released in a later one must come from one connection.
 *
 * Each step is sent and flushed with a round trip, so KWin has handled it when the next step
 * starts. */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* fakeInput;

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static void pause(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* Sends the steps; 0 when every step was understood, 2 at the first that was not. */
static int runSteps(struct wl_display* display, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* step = argv[i];
        if (strcmp(step, "move") == 0 && i + 2 < argc) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput,
                                                            wl_fixed_from_double(atof(argv[i + 1])),
                                                            wl_fixed_from_double(atof(argv[i + 2])));
            i += 2;
        } else if (strcmp(step, "down") == 0 || strcmp(step, "up") == 0) {
            org_kde_kwin_fake_input_button(fakeInput, BTN_LEFT,
                                           strcmp(step, "down") == 0
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(step, "key") == 0 && i + 2 < argc) {
            const int code = atoi(argv[i + 1]);
            const char* how = argv[i + 2];
            if (strcmp(how, "down") == 0 || strcmp(how, "tap") == 0)
                org_kde_kwin_fake_input_keyboard_key(fakeInput, code, 1);
            if (strcmp(how, "tap") == 0)
                wl_display_roundtrip(display);
            if (strcmp(how, "up") == 0 || strcmp(how, "tap") == 0)
                org_kde_kwin_fake_input_keyboard_key(fakeInput, code, 0);
            i += 2;
        } else if (strcmp(step, "sleep") == 0 && i + 1 < argc) {
            wl_display_roundtrip(display);
            pause(atol(argv[i + 1]));
            i += 1;
        } else {
            fprintf(stderr, "pf-fake-input: bad step '%s'\n", step);
            return 2;
        }
        wl_display_roundtrip(display);
    }
    return 0;
}

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "pf-fake-input: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        fprintf(stderr, "pf-fake-input: the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "Paneforge tests", "drives the rig's input");
    int status = 0;
    if (argc == 2 && strcmp(argv[1], "-") == 0) {
        char line[4096];
        while (status == 0 && fgets(line, sizeof line, stdin)) {
            char* words[512];
            int count = 0;
            for (char* word = strtok(line, " \t\n"); word && count < 512; word = strtok(NULL, " \t\n"))
                words[count++] = word;
            status = runSteps(display, count, words);
            printf(status == 0 ? "ok\n" : "error\n");
            fflush(stdout);
        }
    } else {
        status = runSteps(display, argc - 1, argv + 1);
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
