// CustomWindowController: the window of the preferences and about panes: white, centred on its
// screen when shown, hosting one content view. Owns the content; knows nothing of what it shows.
#pragma once

#include "logic/ports/OnboardingWindows.h"

#include <QWidget>

class CustomWindowController : public QWidget, public AppWindow {
    Q_OBJECT
public:
    // Takes ownership of content; the window's title follows the content's.
    explicit CustomWindowController(QWidget* content);
    ~CustomWindowController() override;

    void present() override;

    // Paints a window white and centres it on the screen under it (the primary screen when it
    // is on none).
    static void makeWhite(QWidget* window);
    static void centreOnScreen(QWidget* window);

private:
    QWidget* m_content;
};
