// ApplicationWindows: the preferences and about panes live in a CustomWindowController; the two
// onboarding windows are windows of their own.
#include "ui/windows/ApplicationWindows.h"

#include "ui/preferences/PreferencesViewController.h"
#include "ui/windows/AboutViewController.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/HelpWindowAuthorizationController.h"
#include "ui/windows/HelpWindowIntroductionController.h"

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
