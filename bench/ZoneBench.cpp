// Zone lookup per pointer motion: 50 zones on each of 3 monitors, tiled and overlapping, beside
// the lookup of the targets' drop zones it stands in for.
#include "logic/placement/DropZones.h"
#include "logic/zones/ZoneLookup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::size_t kZonesPerMonitor = 50;
const std::vector<Rect> kVisibleFrames = {
    {0, 40, 2560, 1400}, {2560, 0, 3440, 1440}, {6000, 0, 1080, 1920}};

// Five rows of ten, as a grid draws them.
std::vector<Rect> tiledZones() {
    std::vector<Rect> zones;
    for (std::size_t i = 0; i < kZonesPerMonitor; ++i)
        zones.push_back(
            Rect{static_cast<double>(i % 10) / 10, static_cast<double>(i / 10) / 5, 0.1, 0.2});
    return zones;
}

// Each zone twice as wide and high as a tile, so most points are in four zones at once.
std::vector<Rect> overlappingZones() {
    std::vector<Rect> zones;
    for (std::size_t i = 0; i < kZonesPerMonitor; ++i)
        zones.push_back(Rect{static_cast<double>(i % 10) / 12, static_cast<double>(i / 10) / 6,
                             2.0 / 12, 2.0 / 6});
    return zones;
}

ZoneLookup lookupOf(const std::vector<Rect>& zones) {
    std::vector<ZoneLookup::Monitor> monitors;
    for (const Rect& visible : kVisibleFrames)
        monitors.push_back({visible, zones});
    return ZoneLookup(monitors);
}

// A pointer path over all three monitors and the panel, in small steps as a drag reports them.
std::vector<Point> pointerPath() {
    std::vector<Point> path;
    for (int i = 0; i < 4096; ++i)
        path.push_back(Point{std::fmod(i * 7.3, 7080.0), std::fmod(i * 3.1, 1920.0)});
    return path;
}

void lookUp(benchmark::State& state, const ZoneLookup& lookup) {
    const std::vector<Point> path = pointerPath();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup.zoneAt(path[i]));
        i = (i + 1) % path.size();
    }
}

} // namespace

static void ZoneLookup50ZonesOn3Monitors(benchmark::State& state) {
    lookUp(state, lookupOf(tiledZones()));
}
BENCHMARK(ZoneLookup50ZonesOn3Monitors);

static void ZoneLookup50OverlappingZonesOn3Monitors(benchmark::State& state) {
    lookUp(state, lookupOf(overlappingZones()));
}
BENCHMARK(ZoneLookup50OverlappingZonesOn3Monitors);

// The Classic lookup of a drag over the same path: the screen, then its drop zones in percent.
static void ClassicDropZoneLookupOn3Monitors(benchmark::State& state) {
    const std::vector<Point> path = pointerPath();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point p = path[i];
        WindowTargetPosition target = WindowTargetPosition::unknown;
        for (const Rect& frame : kVisibleFrames) {
            if (frame.containsHalfOpen(p)) {
                target = DropZones::targetAt(Point{(p.x - frame.x) / frame.width * 100,
                                                   (p.y - frame.y) / frame.height * 100});
                break;
            }
        }
        benchmark::DoNotOptimize(target);
        i = (i + 1) % path.size();
    }
}
BENCHMARK(ClassicDropZoneLookupOn3Monitors);
