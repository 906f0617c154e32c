// OverlayView: the drag preview, placed in screen space. It must never take focus or input.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/zones/ZonePreview.h"

#include <functional>
#include <memory>

class OverlayView {
public:
    virtual ~OverlayView() = default;
    // Moves the preview to the rectangle and shows it.
    virtual void showAt(const Rect& screenRect) = 0;
    // Shows a monitor's zones; a view that cannot draw them shows the drop frame alone.
    virtual void showZones(const ZonePreview& preview) { showAt(preview.drop); }
    // Hides it; the same view is shown again later.
    virtual void close() = 0;
};

using OverlayFactory = std::function<std::unique_ptr<OverlayView>()>;
