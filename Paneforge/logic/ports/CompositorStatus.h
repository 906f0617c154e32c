// CompositorStatus: whether a compositing manager blends translucent windows on this display, and
// news when one starts or stops. It only observes; it never starts or stops one.
#pragma once

#include <functional>

class CompositorStatus {
public:
    virtual ~CompositorStatus() = default;
    virtual bool isCompositing() const = 0;
    // The listener runs on the main thread after each change; a new listener replaces the last.
    virtual void onCompositingChanged(std::function<void(bool compositing)> listener) = 0;
};
