// LayoutTransferDialogs: import and export of layout files as the preferences and the layout
// manager both offer them: the file dialogs (the export's filter picks the format) and the one
// line that says how it went.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutStore.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <utility>

class QWidget;

class LayoutTransferDialogs {
public:
    // Imports the file into the store; the line to show.
    static QString importFile(const UiContext& context, LayoutStore& store,
                              const std::filesystem::path& file);
    static QString exportFile(const UiContext& context, const LayoutStore& store,
                              const std::filesystem::path& file, LayoutFormat format);

    // The file the user chose, or none when the dialog was cancelled.
    static std::optional<std::filesystem::path> askImportFile(const UiContext& context,
                                                              QWidget* parent);
    static std::optional<std::pair<std::filesystem::path, LayoutFormat>>
    askExportFile(const UiContext& context, QWidget* parent);
};
