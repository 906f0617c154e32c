// Paneforge's entry point: builds the adapters, wires them and runs the main loop.
#include <cstdio>

int main() {
    std::puts("paneforge: the desktop adapters are not built yet; only the logic layer exists.");
    return 1;
}
