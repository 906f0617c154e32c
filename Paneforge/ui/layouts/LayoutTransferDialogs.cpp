// LayoutTransferDialogs: the formats are one table, for the filters of both dialogs.
#include "ui/layouts/LayoutTransferDialogs.h"

#include "logic/app/Localizer.h"
#include "logic/zones/LayoutTransfer.h"

#include <QFileDialog>
#include <QStringList>

#include <array>

namespace {

// The file formats the export dialog offers: the filter chosen picks the format; a name typed
// under no filter of ours is told by its name.
struct FormatFilter {
    LayoutFormat format;
    const char* labelKey;
    // Suggested by the export dialog for the first entry; for the others, typing exactly this name
    // picks the format.
    const char* fileName;
};
// Order matters: askExportFile matches its filters to these entries by index, and the first entry
// supplies the preselected filter and the suggested name.
constexpr std::array<FormatFilter, 4> kFormatFilters{{
    {LayoutFormat::paneforge, "Preferences.LayoutFilterPaneforge", "layouts.json"},
    {LayoutFormat::fancyZones, "Preferences.LayoutFilterFancyZones", "custom-layouts.json"},
    {LayoutFormat::kZones, "Preferences.LayoutFilterKZones", "kzones-layouts.json"},
    {LayoutFormat::tilingShell, "Preferences.LayoutFilterTilingShell", "tilingshell-layouts.json"},
}};

QString text(const UiContext& context, const char* key) {
    return QString::fromStdString(context.localizer.text(key));
}

} // namespace

// Builds one line from several sentences: first the failure or the number of layouts added, then
// one sentence for each refused layout, joined by spaces. With 3 added and 1 refused, the user
// reads two sentences.
QString LayoutTransferDialogs::importFile(const UiContext& context, LayoutStore& store,
                                          const std::filesystem::path& file) {
    const LayoutTransfer::Imported imported = LayoutTransfer::importFile(store, file);
    QStringList parts;
    if (imported.failure)
        parts << text(context, "Preferences.LayoutFailed")
                     .arg(QString::fromStdString(*imported.failure));
    else
        parts << text(context, "Preferences.LayoutImported").arg(imported.added.size());
    for (const std::string& fault : imported.refused)
        parts << text(context, "Preferences.LayoutRefused").arg(QString::fromStdString(fault));
    return parts.join(QLatin1Char(' '));
}

// Returns a line to show in either case: the error's description on failure, otherwise the count
// written and the path.
QString LayoutTransferDialogs::exportFile(const UiContext& context, const LayoutStore& store,
                                          const std::filesystem::path& file, LayoutFormat format) {
    const Expected<std::size_t> written = LayoutTransfer::exportFile(store, file, format);
    if (!written)
        return text(context, "Preferences.LayoutFailed")
            .arg(QString::fromStdString(written.error().description));
    // The count goes in before the path: digits cannot hold a place marker, while a path
    // containing one would catch the next argument.
    return text(context, "Preferences.LayoutExported")
        .arg(written.value())
        .arg(QString::fromStdString(file.string()));
}

std::optional<std::filesystem::path> LayoutTransferDialogs::askImportFile(const UiContext& context,
                                                                          QWidget* parent) {
    // The general filter stands first, so the dialog opens with it. All filters share one pattern
    // and differ only in their label.
    QStringList filters{text(context, "Preferences.LayoutFilterAll") + QStringLiteral(" (*.json)")};
    for (const FormatFilter& filter : kFormatFilters)
        filters << text(context, filter.labelKey) + QStringLiteral(" (*.json)");
    // The format is told from what the file holds, whichever filter showed it.
    const QString file = QFileDialog::getOpenFileName(
        parent, text(context, "Preferences.LayoutImport"), {}, filters.join(QStringLiteral(";;")));
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

// Settles the format in three steps: the filter the dialog reports, then a file name that belongs
// to another format, then paneforge if neither decided. Cancelling returns nothing.
std::optional<std::pair<std::filesystem::path, LayoutFormat>>
LayoutTransferDialogs::askExportFile(const UiContext& context, QWidget* parent) {
    QStringList filters;
    for (const FormatFilter& filter : kFormatFilters)
        filters << text(context, filter.labelKey) + QStringLiteral(" (*.json)");
    // Works both ways: it preselects the first filter, and the dialog writes the user's choice
    // back into it.
    QString chosenFilter = filters.front();
    const QString file =
        QFileDialog::getSaveFileName(parent, text(context, "Preferences.LayoutExport"),
                                     QString::fromUtf8(kFormatFilters[0].fileName),
                                     filters.join(QStringLiteral(";;")), &chosenFilter);
    if (file.isEmpty())
        return std::nullopt;
    std::optional<LayoutFormat> format;
    // The filter comes back as translated text, so the labels must differ from each other; with
    // two alike, the later entry would win.
    for (std::size_t i = 0; i < kFormatFilters.size(); ++i)
        if (filters[static_cast<qsizetype>(i)] == chosenFilter)
            format = kFormatFilters[i].format;
    // A name of one of the formats' own files wins over the filter (custom-layouts.json).
    const std::string name = std::filesystem::path(file.toStdString()).filename().string();
    // With the KZones filter, custom-layouts.json is written as fancyZones. The suggested
    // layouts.json is left out of this rule, so keeping that name under the KZones filter still
    // gives kZones.
    for (const FormatFilter& filter : kFormatFilters)
        if (name == filter.fileName && filter.format != LayoutFormat::paneforge)
            format = filter.format;
    return std::pair{std::filesystem::path(file.toStdString()),
                     format.value_or(LayoutFormat::paneforge)};
}
