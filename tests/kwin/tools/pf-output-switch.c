/* pf-output-switch: turns one of KWin's outputs off or on again through KDE's output management
 * protocol, as the display settings do, for tests on the Wayland rig: an output turned off is
 * gone for every client (windows move off it, the desktop's screens change) until it is turned
 * on again, which is what unplugging and plugging a monitor looks like to Paneforge.
 *
 *   pf-output-switch NAME off|on
 *   pf-output-switch list             prints each output's name and its left edge, a line each
 *
 * Exits 0 once KWin says the change is applied, 1 when KWin refuses it or the output is not
 * there, 2 for bad arguments. */
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#define MAX_OUTPUTS 16

struct Output {
    struct kde_output_device_v2* device;
    char name[64];
    int32_t x;
    int enabled;
};

static struct Output outputs[MAX_OUTPUTS];
static int outputCount;
static struct kde_output_management_v2* management;
static int outcome = -1; /* -1 waiting, 0 applied, 1 failed */

static void onName(void* data, struct kde_output_device_v2* device, const char* name) {
    (void)device;
    struct Output* output = data;
    snprintf(output->name, sizeof output->name, "%s", name);
}

static void onGeometry(void* data, struct kde_output_device_v2* device, int32_t x, int32_t y,
                       int32_t pw, int32_t ph, int32_t sub, const char* make, const char* model,
                       int32_t t) {
    (void)device, (void)y, (void)pw, (void)ph, (void)sub, (void)make, (void)model, (void)t;
    ((struct Output*)data)->x = x;
}

static void onEnabled(void* data, struct kde_output_device_v2* device, int32_t enabled) {
    (void)device;
    ((struct Output*)data)->enabled = enabled;
}

/* The other events say nothing this tool needs. */
static void onCurrentMode(void* d, struct kde_output_device_v2* o,
                          struct kde_output_device_mode_v2* m) {
    (void)d, (void)o, (void)m;
}
static void onMode(void* d, struct kde_output_device_v2* o, struct kde_output_device_mode_v2* m) {
    (void)d, (void)o, (void)m;
}
static void onDone(void* d, struct kde_output_device_v2* o) {
    (void)d, (void)o;
}
static void onFixed(void* d, struct kde_output_device_v2* o, wl_fixed_t v) {
    (void)d, (void)o, (void)v;
}
static void onUint(void* d, struct kde_output_device_v2* o, uint32_t v) {
    (void)d, (void)o, (void)v;
}
static void onText(void* d, struct kde_output_device_v2* o, const char* t) {
    (void)d, (void)o, (void)t;
}

static const struct kde_output_device_v2_listener deviceListener = {
    .geometry = onGeometry,
    .current_mode = onCurrentMode,
    .mode = onMode,
    .done = onDone,
    .scale = onFixed,
    .edid = onText,
    .enabled = onEnabled,
    .uuid = onText,
    .serial_number = onText,
    .eisa_id = onText,
    .capabilities = onUint,
    .overscan = onUint,
    .vrr_policy = onUint,
    .rgb_range = onUint,
    .name = onName,
};

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2 &&
        outputCount < MAX_OUTPUTS) {
        struct Output* output = &outputs[outputCount++];
        output->device = wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2);
        kde_output_device_v2_add_listener(output->device, &deviceListener, output);
    } else if (strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        management = wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1);
    }
}

static void onGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

static void onApplied(void* data, struct kde_output_configuration_v2* configuration) {
    (void)data, (void)configuration;
    outcome = 0;
}

static void onFailed(void* data, struct kde_output_configuration_v2* configuration) {
    (void)data, (void)configuration;
    outcome = 1;
}

static const struct kde_output_configuration_v2_listener configurationListener = {onApplied,
                                                                                  onFailed};

int main(int argc, char** argv) {
    const int listing = argc == 2 && strcmp(argv[1], "list") == 0;
    if (!listing && (argc != 3 || (strcmp(argv[2], "on") != 0 && strcmp(argv[2], "off") != 0))) {
        fprintf(stderr, "usage: pf-output-switch NAME off|on, or pf-output-switch list\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "pf-output-switch: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display); /* the globals */
    wl_display_roundtrip(display); /* each output's events */
    if (listing) {
        for (int i = 0; i < outputCount; ++i)
            printf("%s %d %s\n", outputs[i].name, outputs[i].x, outputs[i].enabled ? "on" : "off");
        return 0;
    }
    if (!management) {
        fprintf(stderr, "pf-output-switch: KWin offers no output management\n");
        return 1;
    }
    struct Output* chosen = NULL;
    for (int i = 0; i < outputCount; ++i)
        if (strcmp(outputs[i].name, argv[1]) == 0)
            chosen = &outputs[i];
    if (!chosen) {
        fprintf(stderr, "pf-output-switch: no output named %s\n", argv[1]);
        return 1;
    }
    struct kde_output_configuration_v2* configuration =
        kde_output_management_v2_create_configuration(management);
    kde_output_configuration_v2_add_listener(configuration, &configurationListener, NULL);
    kde_output_configuration_v2_enable(configuration, chosen->device, strcmp(argv[2], "on") == 0);
    kde_output_configuration_v2_apply(configuration);
    while (outcome < 0 && wl_display_dispatch(display) >= 0) {
    }
    if (outcome != 0)
        fprintf(stderr, "pf-output-switch: KWin refused to turn %s %s\n", argv[1], argv[2]);
    wl_display_disconnect(display);
    return outcome == 0 ? 0 : 1;
}
