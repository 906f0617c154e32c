// ApplicationWindows: the preferences and about panes live in a CustomWindowController; the two
// onboarding windows are windows of their own.
#include "shell/ApplicationWindows.h"

#include "settings/PreferencesViewController.h"
#include "shell/AboutViewController.h"
#include "shell/CustomWindowController.h"
#include "shell/HelpWindowAuthorizationController.h"
#include "shell/HelpWindowIntroductionController.h"

ApplicationWindows::ApplicationWindows(UiContext context)
    : m_context(std::move(context)) {}

std::unique_ptr<AppWindow> ApplicationWindows::instantiate(std::string_view identifier) {
    if (identifier == kPreferences)
        return std::make_unique<CustomWindowController>(new PreferencesViewController(m_context));
    if (identifier == kAbout)
        return std::make_unique<CustomWindowController>(
            new AboutViewController(m_context.localizer));
    return nullptr;
}

std::unique_ptr<AppWindow> ApplicationWindows::makeAuthorizationGuide() {
    return std::make_unique<HelpWindowAuthorizationController>(m_context);
}

std::unique_ptr<AppWindow> ApplicationWindows::makeIntroduction() {
    return std::make_unique<HelpWindowIntroductionController>(m_context);
}
