// KWinQuickTiling: turns KWin's own tiling of dragged windows (quick tiling at the edges,
// maximize at the top) off while Paneforge snaps drags, and gives the user's values back at
// quit. Without it a drop at an edge snaps twice: KWin tiles first, then Paneforge sets its own
// frame. The user's values are kept in a file of Paneforge's own until they are given back, so
// that a run that crashed is put right by the next one. Qt Core and D-Bus only.
#pragma once

#include "logic/support/Expected.h"

#include <QString>

#include <functional>
#include <optional>

class TraceLog;

class KWinQuickTiling {
public:
    struct Files {
        // The user's kwinrc ($XDG_CONFIG_HOME/kwinrc).
        QString kwinrc;
        // Paneforge's record of the values it changed, there while they are changed.
        QString record;
    };
    // reconfigure: asks KWin to read its configuration again.
    KWinQuickTiling(Files files, std::function<void()> reconfigure, const TraceLog& trace);

    // Off in kwinrc, KWin told. The values kept are those of a record left by an earlier run,
    // else the ones in kwinrc now.
    Expected<Done> turnOff();
    // The kept values back in kwinrc (a key that was absent is removed again), KWin told, the
    // record removed. Nothing to do without a record.
    Expected<Done> restore();

    // kwinrc's text with KEY in GROUP set to VALUE, or removed when VALUE is none; everything
    // else is kept as it was, line for line.
    static QString withValue(const QString& text, const QString& group, const QString& key,
                             const std::optional<QString>& value);
    // The raw value of KEY in GROUP; none when absent.
    static std::optional<QString> valueOf(const QString& text, const QString& group,
                                          const QString& key);

private:
    Files m_files;
    std::function<void()> m_reconfigure;
    const TraceLog& m_trace;
};
