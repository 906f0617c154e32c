// ZoneShortcutController: see the header.
#include "logic/app/ZoneShortcutController.h"

#include "logic/app/LayoutCommands.h"
#include "logic/placement/WindowManager.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "logic/support/TraceLog.h"

#include <string>

// Carries a press of a zone or layout key to pressed, which asks WindowManager for a zone or
// LayoutCommands for a layout. Binding and unbinding walk the same table, with m_bound recording
// whether there is anything to undo. The destructor unbinds because the bound handlers hold this.
ZoneShortcutController::~ZoneShortcutController() {
    unbindShortcuts();
}

void ZoneShortcutController::bindShortcuts() {
    m_bound = true;
    // The handler refers to the row itself, so the table must outlive the bindings.
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        m_deps.binder.bind(row.key, [this, &row] { pressed(row); });
}

void ZoneShortcutController::unbindShortcuts() {
    // Makes a repeated call, such as the destructor's after an explicit one, do nothing.
    if (!m_bound)
        return;
    m_bound = false;
    for (const ZoneShortcut& row : ZoneShortcuts::all())
        m_deps.binder.unbind(row.key);
}

void ZoneShortcutController::pressed(const ZoneShortcut& row) {
    const std::string name(row.key);
    const TraceLog& trace = m_deps.trace;
    if (row.kind == ZoneShortcutKind::zoneNumber || row.kind == ZoneShortcutKind::zoneBeside) {
        const ZoneRequest request = row.kind == ZoneShortcutKind::zoneNumber
                                        ? ZoneRequest::number(row.number)
                                        : ZoneRequest::beside(row.direction);
        // The callback holds a copy of the name and a reference to the log, not this, so it does
        // not need the controller when it runs.
        m_deps.windowManager.applyZone(request, [&trace, name](Expected<Done> outcome) {
            if (!outcome)
                trace.write("shortcut \"" + name + "\": " + outcome.error().description);
        });
        return;
    }
    LayoutCommands::Answer answer;
    switch (row.kind) {
    case ZoneShortcutKind::nextLayout:
        answer = m_deps.layouts.step(1);
        break;
    case ZoneShortcutKind::previousLayout:
        answer = m_deps.layouts.step(-1);
        break;
    default:
        answer = m_deps.layouts.assignNumber(row.number);
        break;
    }
    // A success is traced by its first line only.
    if (answer.failure)
        trace.write("shortcut \"" + name + "\": " + *answer.failure);
    else if (trace.enabled() && !answer.lines.empty())
        trace.write("shortcut \"" + name + "\": " + answer.lines.front());
}
