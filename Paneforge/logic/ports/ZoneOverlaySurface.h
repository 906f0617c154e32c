// ZoneOverlaySurface: a surface of Paneforge's own above every window of one monitor, where a
// compositor lets a client draw one (the layer shell on KWin), showing a drag's zones. It takes
// no input and no focus. Rectangles are in the compositor's global logical coordinates.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/ZonePreview.h"

#include <string>

class ZoneOverlaySurface {
public:
    struct Scene {
        // The monitor, as the compositor names it and where it lies; the zones lie on it.
        std::string outputName;
        Rect outputFrame;
        ZonePreview zones;
    };
    virtual ~ZoneOverlaySurface() = default;
    // Shows the scene in place of any shown; an error when it cannot be shown at all (no such
    // monitor, no layer shell, no connection), and then nothing is shown.
    virtual Expected<Done> show(const Scene& scene) = 0;
    virtual void hide() = 0;
};
