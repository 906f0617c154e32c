// OnboardingWindows: Paneforge's own windows as the logic sees them: something to create and show,
// and the factory of the two onboarding windows.
// The Qt windows implement it; tests record what was shown. Knows nothing of widgets.
#pragma once

#include <memory>

class AppWindow {
public:
    virtual ~AppWindow() = default;
    // Shows the window centred, in front and active (Paneforge comes to the front).
    virtual void present() = 0;
};

class OnboardingWindows {
public:
    virtual ~OnboardingWindows() = default;
    // The guide that explains how to get a desktop where Paneforge can control windows.
    virtual std::unique_ptr<AppWindow> makeAuthorizationGuide() = 0;
    // The short usage guide with the launch-at-login box.
    virtual std::unique_ptr<AppWindow> makeIntroduction() = 0;
};
