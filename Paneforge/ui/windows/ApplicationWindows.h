// ApplicationWindows: makes Paneforge's own windows by name for the menu and start-up:
// preferences, about, the guide and the introduction. Creates; never keeps what it made.
#pragma once

#include "logic/app/StatusMenuController.h"
#include "logic/ports/OnboardingWindows.h"
#include "logic/ports/UiContext.h"

class ApplicationWindows : public WindowStoryboard, public OnboardingWindows {
public:
    static constexpr std::string_view kPreferences = "PreferenceWindowController";
    // The preferences, opened at their layouts.
    static constexpr std::string_view kPreferencesAtLayouts = "PreferenceWindowController.Layouts";
    static constexpr std::string_view kAbout = "AboutWindowController";
    // The layout manager: the monitors, their layouts and the layouts' library.
    static constexpr std::string_view kLayoutManager = "LayoutManagerWindow";

    explicit ApplicationWindows(UiContext context);

    std::unique_ptr<AppWindow> instantiate(std::string_view identifier) override;
    std::unique_ptr<AppWindow> makeAuthorizationGuide() override;
    std::unique_ptr<AppWindow> makeIntroduction() override;

private:
    UiContext m_context;
};
