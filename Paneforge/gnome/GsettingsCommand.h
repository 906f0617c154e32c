// GsettingsCommand: reads and writes the user's GNOME settings through the gsettings tool (in
// every GNOME installation), so Paneforge needs no GLib development files. Arguments go to the
// tool as a list, never through a shell.
#pragma once

#include "logic/support/Expected.h"

#include <string>

class GsettingsCommand {
public:
    Expected<std::string> get(const std::string& schema, const std::string& key) const;
    Expected<Done> set(const std::string& schema, const std::string& key,
                       const std::string& value) const;
};
