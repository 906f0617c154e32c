// LayoutCommands: see the header.
#include "logic/app/LayoutCommands.h"

#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutTransfer.h"

namespace {

// A tab or a line break in a name from a file would break the tab-separated lines.
std::string field(std::string text) {
    // Replacing single bytes leaves UTF-8 text whole, since these values do not occur inside a
    // multi-byte character. The text is a copy, so the caller's name keeps its tabs.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

// Keeps the order of screens(), which monitorOfActiveWindow() also counts in; its index is valid
// for this list as long as the monitors do not change in between.
std::vector<MonitorIdentity> LayoutCommands::presentMonitors() const {
    std::vector<MonitorIdentity> present;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens())
        present.push_back(screen->identity());
    return present;
}

// Same order as presentMonitors(), so an index means the same monitor in both.
std::vector<PresentMonitor> LayoutCommands::presentMonitorFrames() const {
    std::vector<PresentMonitor> present;
    for (const ScreenPtr& screen : m_deps.windowSystem.screens())
        present.push_back({screen->identity(), screen->frame()});
    return present;
}

// Also sent along with a failure by assign() and assignNumber(), so that whoever named a wrong
// layout sees the ones there are.
std::vector<std::string> LayoutCommands::layoutLines() const {
    std::vector<std::string> lines;
    const LayoutLibrary& library = m_deps.store.library();
    // Rests on the built-in layouts standing before the user's own in layouts(). With 5 layouts of
    // which 2 are the user's, builtIns is 3: indexes 0 to 2 are marked built-in, 3 and 4 own.
    const std::size_t builtIns = library.layouts().size() - library.userLayouts().size();
    for (std::size_t i = 0; i < library.layouts().size(); ++i) {
        const ZoneLayout& layout = library.layouts()[i];
        // Numbered from 1, matching what assignNumber() accepts.
        lines.push_back("layout\t" + std::to_string(i + 1) + "\t" + field(layout.name()) + "\t" +
                        (i < builtIns ? "built-in" : "own") + "\t" +
                        std::to_string(layout.zones().size()));
    }
    return lines;
}

std::string LayoutCommands::monitorLine(const MonitorIdentity& monitor, const std::string& layout) {
    std::string product = monitor.make;
    // The space goes in only between two non-empty parts: make "A" and model "B" give "A B", while
    // a missing make gives "B" with no leading space. If both are missing the column stays, empty,
    // so the layout remains in its place.
    if (!monitor.model.empty())
        product += (product.empty() ? "" : " ") + monitor.model;
    return "monitor\t" + field(monitor.connector) + "\t" + field(product) + "\t" + field(layout);
}

// Present monitors come first, each with the layout that applies to it; absent ones follow with a
// fifth column, "absent", that tells them apart.
LayoutCommands::Answer LayoutCommands::list() const {
    Answer answer{layoutLines(), std::nullopt};
    const std::vector<MonitorIdentity> present = presentMonitors();
    for (std::size_t i = 0; i < present.size(); ++i) {
        const MonitorIdentity& monitor = present[i];
        answer.lines.push_back(
            monitorLine(monitor, m_deps.store.library().layoutFor(present, i).name()));
    }
    // A monitor that is away keeps its layout for when it returns; say so, marked.
    for (const LayoutAssignments::Entry& entry :
         m_deps.store.library().assignments().absentMonitors(present))
        answer.lines.push_back(monitorLine(entry.monitor, entry.layout) + "\tabsent");
    return answer;
}

// Turns the window's screen into an index by comparing with sameScreen() rather than by pointer.
// It fails when there is no current window, or when its screen is no longer in the window system's
// list.
Expected<std::size_t> LayoutCommands::monitorOfActiveWindow() const {
    const ScreenPtr screen = m_deps.windowManager.screenOfCurrentWindow();
    if (!screen)
        return Error{"there is no active window to tell the monitor"};
    const std::vector<ScreenPtr> screens = m_deps.windowSystem.screens();
    std::size_t index = 0;
    while (index < screens.size() && !screens[index]->sameScreen(*screen))
        ++index;
    if (index == screens.size())
        return Error{"the active window's monitor is gone"};
    return index;
}

// The name is checked before the monitor, so a wrong name is reported as unknown even when no
// window is active.
LayoutCommands::Answer LayoutCommands::assign(const std::string& layoutName) {
    if (!m_deps.store.library().find(layoutName))
        return {layoutLines(), "no layout is named \"" + field(layoutName) + "\"", true};
    const Expected<std::size_t> monitor = monitorOfActiveWindow();
    if (!monitor)
        return {{}, monitor.error().description};
    return assignTo(presentMonitors(), monitor.value(), layoutName);
}

// The one place here that changes an assignment; assign(), step() and assignNumber() end in it.
// The monitor must be an index into the present list passed with it, as it is used on that list
// without a check.
LayoutCommands::Answer LayoutCommands::assignTo(const std::vector<MonitorIdentity>& present,
                                                std::size_t monitor, std::string layoutName) {
    // By value: a name in the library goes away when the change replaces the library.
    const Expected<Done> changed = m_deps.store.change([&](LayoutLibrary& library) {
        // Works on the library that change() hands over, not on store.library().
        library.assignments().assign(present, monitor, layoutName);
        return Expected<Done>(Done{});
    });
    // The answer reports the new layout only once change() has succeeded; otherwise it carries the
    // store's reason and no lines.
    if (!changed)
        return {{}, "the layouts cannot be saved: " + changed.error().description};
    return {{"monitor\t" + field(present[monitor].connector) + "\t" + field(layoutName)},
            std::nullopt};
}

// The reload comes first, so that the reference to the layouts taken below is to the list as
// reloaded.
LayoutCommands::Answer LayoutCommands::step(int steps) {
    m_deps.store.reloadFromDisk();
    const Expected<std::size_t> monitor = monitorOfActiveWindow();
    if (!monitor)
        return {{}, monitor.error().description};
    const std::vector<ZoneLayout>& layouts = m_deps.store.library().layouts();
    // With a single layout the step would wrap round to the same one.
    if (layouts.size() < 2)
        return {{}, "there is no other layout to switch to"};
    // One list serves both the lookup of the current layout and the assignment, so the index means
    // the same monitor in both.
    const std::vector<MonitorIdentity> present = presentMonitors();
    const std::string current = m_deps.store.library().layoutFor(present, monitor.value()).name();
    std::size_t at = 0;
    while (at < layouts.size() && layouts[at].name() != current)
        ++at;
    // Classic stands in for an assignment whose layout is gone, so the list always holds it.
    const auto count = static_cast<long long>(layouts.size());
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With 5 layouts, a step of -1 from index 0 gives -1, then 4, the last; a step of 1
    // from index 4 gives 0. Signed arithmetic is needed because an unsigned index would turn -1
    // into a huge number.
    const long long next = ((static_cast<long long>(at) + steps) % count + count) % count;
    return assignTo(present, monitor.value(), layouts[static_cast<std::size_t>(next)].name());
}

// Reloads before checking the number, so it is counted in the list as the file now has it.
LayoutCommands::Answer LayoutCommands::assignNumber(std::size_t number) {
    m_deps.store.reloadFromDisk();
    const std::vector<ZoneLayout>& layouts = m_deps.store.library().layouts();
    // Zero has to be refused here: number - 1 below would wrap round to the largest index.
    if (number == 0 || number > layouts.size())
        return {layoutLines(),
                "there is no layout " + std::to_string(number) + " (the list has " +
                    std::to_string(layouts.size()) + ")",
                true};
    const Expected<std::size_t> monitor = monitorOfActiveWindow();
    if (!monitor)
        return {{}, monitor.error().description};
    return assignTo(presentMonitors(), monitor.value(), layouts[number - 1].name());
}

// The choices keep the order of layouts(), so the one at index i is the layout assignNumber(i + 1)
// picks while the list stays the same.
std::vector<LayoutChoice> LayoutCommands::choicesForActiveMonitor() {
    m_deps.store.reloadFromDisk();
    const Expected<std::size_t> monitor = monitorOfActiveWindow();
    if (!monitor)
        return {};
    const LayoutLibrary& library = m_deps.store.library();
    const std::string assigned = library.layoutFor(presentMonitors(), monitor.value()).name();
    std::vector<LayoutChoice> choices;
    // The check mark is decided by comparing names with the layout in effect on the monitor.
    for (const ZoneLayout& layout : library.layouts())
        choices.push_back({layout.name(), layout.name() == assigned});
    return choices;
}

// One file can give both refused and imported lines. They are filled in whether or not a failure
// is set, so a caller should show them in either case; refusals come first.
LayoutCommands::Answer LayoutCommands::importFile(const std::filesystem::path& file) {
    const LayoutTransfer::Imported imported = LayoutTransfer::importFile(m_deps.store, file);
    Answer answer;
    for (const std::string& fault : imported.refused)
        answer.lines.push_back("refused\t" + field(fault));
    answer.failure = imported.failure;
    for (const std::string& name : imported.added)
        answer.lines.push_back("imported\t" + field(name));
    return answer;
}

LayoutCommands::Answer LayoutCommands::exportFile(const std::filesystem::path& file,
                                                  const std::string& formatName) {
    // The format is looked up before the export starts, so an unknown name ends here with the
    // unknown flag set, which sets it apart from an export that failed.
    const std::optional<LayoutFormat> format = LayoutFiles::formatNamed(formatName);
    if (!format)
        return {{}, "no layout file format is named \"" + field(formatName) + "\"", true};
    const Expected<std::size_t> written = LayoutTransfer::exportFile(m_deps.store, file, *format);
    if (!written)
        return {{}, written.error().description};
    return {{"exported\t" + std::to_string(written.value()) + "\t" + file.string()}, std::nullopt};
}
