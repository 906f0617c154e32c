// QtTranslationFiles: reads a string table from the installed translations folder when it holds
// one, else from the copy built into the program.
#pragma once

#include "logic/app/Translations.h"

#include <QString>

namespace QtTranslationFiles {

// <executable's folder>/../share/paneforge/translations
QString installedFolder();

Translations::TableReader reader(const QString& installedFolder);

} // namespace QtTranslationFiles
