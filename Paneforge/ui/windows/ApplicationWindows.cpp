// ApplicationWindows: the preferences and about panes live in a CustomWindowController; the two
// onboarding windows are windows of their own.
#include "ui/windows/ApplicationWindows.h"

#include "ui/layouts/LayoutManagerWindow.h"
#include "ui/preferences/LayoutsSection.h"
#include "ui/preferences/PreferencesViewController.h"
#include "ui/windows/AboutViewController.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/HelpWindowAuthorizationController.h"
#include "ui/windows/HelpWindowIntroductionController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>

namespace {

// The preferences pane with the layouts beside it, where there are layouts.
QWidget* preferencesContent(const UiContext& context) {
    auto* pane = new PreferencesViewController(context);
    if (!context.layouts)
        return pane;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pane);
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line);
    auto* layouts = new LayoutsSection(context, *context.layouts, content);
    row->addWidget(layouts);
    content->setWindowTitle(pane->windowTitle());
    return content;
}

} // namespace

ApplicationWindows::ApplicationWindows(UiContext context)
    : m_context(std::move(context)) {}

std::unique_ptr<AppWindow> ApplicationWindows::instantiate(std::string_view identifier) {
    if (identifier == kPreferences || identifier == kPreferencesAtLayouts) {
        auto window = std::make_unique<CustomWindowController>(preferencesContent(m_context));
        // In its window: the focus goes with it when the window is shown.
        if (identifier == kPreferencesAtLayouts)
            if (auto* layouts = window->findChild<LayoutsSection*>())
                layouts->layoutList()->setFocus();
        return window;
    }
    if (identifier == kLayoutManager) {
        if (!m_context.layouts)
            return nullptr;
        LayoutManagerWindow::EditLayout edit;
        if (m_context.editLayout)
            edit = [open = m_context.editLayout](const std::string& layout,
                                                 const MonitorIdentity& monitor) {
                open(layout, monitor);
            };
        return std::make_unique<CustomWindowController>(
            new LayoutManagerWindow(m_context, *m_context.layouts, std::move(edit)));
    }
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
