/* pf-output-switch: turns one of KWin's outputs off or on again through KDE's output management
 * protocol, as the display settings do, for tests on the Wayland rig: an output turned off is
 * gone for every client (windows move off it, the desktop's screens change) until it is turned
 * on again, which is what unplugging and plugging a monitor looks like to Paneforge.
 *
 *   pf-output-switch NAME off|on
 *   pf-output-switch NAME scale FACTOR   sets the output's scale (2, 1.5, ...)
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

/* The device's events by name, for every version of the protocol a KWin speaks: only the name,
 * the position and the enabled state matter here. */
static int onDeviceEvent(const void* unused, void* target, uint32_t opcode,
                         const struct wl_message* message, union wl_argument* arguments) {
    (void)unused, (void)opcode;
    struct Output* output = wl_proxy_get_user_data(target);
    if (strcmp(message->name, "name") == 0)
        snprintf(output->name, sizeof output->name, "%s", arguments[0].s);
    else if (strcmp(message->name, "geometry") == 0)
        output->x = arguments[0].i;
    else if (strcmp(message->name, "enabled") == 0)
        output->enabled = arguments[0].i;
    return 0;
}

static void addOutput(struct kde_output_device_v2* device) {
    if (outputCount >= MAX_OUTPUTS)
        return;
    struct Output* output = &outputs[outputCount++];
    output->device = device;
    wl_proxy_add_dispatcher((struct wl_proxy*)device, onDeviceEvent, NULL, output);
}

#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
/* KWin 6.5 and later announce their devices through a registry of their own. */
static int onDeviceRegistryEvent(const void* unused, void* target, uint32_t opcode,
                                 const struct wl_message* message, union wl_argument* arguments) {
    (void)unused, (void)target, (void)opcode;
    if (strcmp(message->name, "output") == 0)
        addOutput((struct kde_output_device_v2*)arguments[0].o);
    return 0;
}
#endif

static void onGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2) {
        addOutput(wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2));
#ifdef KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION
    } else if (strcmp(interface, kde_output_device_registry_v2_interface.name) == 0 &&
               version >= KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION) {
        struct wl_proxy* devices =
            wl_registry_bind(registry, name, &kde_output_device_registry_v2_interface,
                             KDE_OUTPUT_DEVICE_REGISTRY_V2_OUTPUT_SINCE_VERSION);
        wl_proxy_add_dispatcher(devices, onDeviceRegistryEvent, NULL, NULL);
#endif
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
    const int scaling = argc == 4 && strcmp(argv[2], "scale") == 0;
    double scale = 0;
    if (scaling) {
        char* end = NULL;
        scale = strtod(argv[3], &end);
        if (*end != '\0' || !(scale >= 0.5 && scale <= 4)) {
            fprintf(stderr, "pf-output-switch: the scale is a number from 0.5 to 4\n");
            return 2;
        }
    }
    if (!listing && !scaling &&
        (argc != 3 || (strcmp(argv[2], "on") != 0 && strcmp(argv[2], "off") != 0))) {
        fprintf(stderr, "usage: pf-output-switch NAME off|on|scale FACTOR, or pf-output-switch "
                        "list\n");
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
    wl_display_roundtrip(display); /* the devices of a device registry */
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
    if (scaling)
        kde_output_configuration_v2_scale(configuration, chosen->device,
                                          wl_fixed_from_double(scale));
    else
        kde_output_configuration_v2_enable(configuration, chosen->device,
                                           strcmp(argv[2], "on") == 0);
    kde_output_configuration_v2_apply(configuration);
    while (outcome < 0 && wl_display_dispatch(display) >= 0) {
    }
    if (outcome != 0)
        fprintf(stderr, "pf-output-switch: KWin refused to %s %s %s\n", scaling ? "scale" : "turn",
                argv[1], scaling ? argv[3] : argv[2]);
    wl_display_disconnect(display);
    return outcome == 0 ? 0 : 1;
}
