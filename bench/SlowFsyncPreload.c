/* SlowFsyncPreload: an LD_PRELOAD library for bench/own-stalls that makes every fsync and
 * fdatasync wait PANEFORGE_BENCH_FSYNC_MS milliseconds first, as they do on a disk busy with a
 * package installation; the program it is loaded into is otherwise unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void waitAsABusyDiskWould(void) {
    const char* text = getenv("PANEFORGE_BENCH_FSYNC_MS");
    const long ms = text ? atol(text) : 0;
    if (ms <= 0)
        return;
    struct timespec duration = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&duration, &duration) != 0) {
    }
}

/* Paneforge's own fsyncs only: the programs it starts (a desktop's settings tool) run as they
 * would. */
__attribute__((constructor)) static void keepOutOfChildren(void) {
    unsetenv("LD_PRELOAD");
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    waitAsABusyDiskWould();
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    waitAsABusyDiskWould();
    return real(fd);
}
