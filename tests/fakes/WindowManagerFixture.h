// WindowManagerFixture: a window manager over the fake desktop, with a settings store in a
// temporary folder and every output captured.
#pragma once

#include "FakeDragInput.h"
#include "FakeWindowSystem.h"
#include "RecordingUsageReporter.h"
#include "TemporaryFolder.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <gtest/gtest.h>

#include <sstream>

class WindowManagerFixture : public testing::Test {
protected:
    FakeWindowSystem ws;
    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    RecordingUsageReporter usage;
    std::ostringstream traceLines;
    TraceLog trace{traceLines};
    FakePointer pointer;
    FakeMouseUpMonitor mouseUp;
    FakeOverlay::Log overlay;
    std::ostringstream output;
    int terminations = 0;
    WindowManager manager{{ws, settings, usage, trace, pointer, mouseUp,
                           [this] { return std::make_unique<FakeOverlay>(overlay); }, output,
                           [this] { ++terminations; }}};

    RecordingUsageReporter::Event changeWindow(const std::string& position) {
        return {"ChangeWindow", {{"position", position}}};
    }
};
