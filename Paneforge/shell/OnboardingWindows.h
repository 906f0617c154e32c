// OnboardingWindows: the start-up windows as start-up sees them: something to create and show.
// The Qt windows implement it; tests record what was shown. Knows nothing of widgets.
#pragma once

#include <memory>

class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;
    // Brings Paneforge to the front, shows the window, makes it active and centres it.
    virtual void present() = 0;
};

class OnboardingWindows {
public:
    virtual ~OnboardingWindows() = default;
    // The guide that explains how to get a desktop where Paneforge can control windows.
    virtual std::unique_ptr<OnboardingWindow> makeAuthorizationGuide() = 0;
    // The short usage guide with the launch-at-login box.
    virtual std::unique_ptr<OnboardingWindow> makeIntroduction() = 0;
};
