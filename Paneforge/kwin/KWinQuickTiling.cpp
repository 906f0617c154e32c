// KWinQuickTiling: kwinrc is edited line by line (KConfig's INI dialect: "[Group]" headers,
// "Key=value" lines, "Key[$i]" flags), so comments, other groups and unknown keys survive.
#include "kwin/KWinQuickTiling.h"

#include "logic/support/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <array>

namespace {

const QString kGroup = QStringLiteral("Windows");
// Quick tiling at the left and right edges and corners, and maximize at the top edge.
const std::array<QString, 2> kKeys{QStringLiteral("ElectricBorderTiling"),
                                   QStringLiteral("ElectricBorderMaximize")};

bool isGroupHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// "Key", "Key[$i]" and "Key[de]" are the same key to KConfig, the last a translation of it.
bool isKeyLine(const QString& line, const QString& key) {
    const QString name = line.section(QLatin1Char('='), 0, 0).trimmed();
    return line.contains(QLatin1Char('=')) &&
           (name == key || name.startsWith(key + QStringLiteral("[$")));
}

Expected<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        return Error{"cannot read " + path.toStdString() + ": " + file.errorString().toStdString()};
    return QString::fromUtf8(file.readAll());
}

Expected<Done> writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // kwinrc may be a link into a dotfiles folder: write where it points.
    const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Error{"cannot write " + target.toStdString() + ": " +
                     file.errorString().toStdString()};
    return Done{};
}

} // namespace

KWinQuickTiling::KWinQuickTiling(Files files, std::function<void()> reconfigure,
                                 const TraceLog& trace)
    : m_files(std::move(files))
    , m_reconfigure(std::move(reconfigure))
    , m_trace(trace) {}

QString KWinQuickTiling::withValue(const QString& text, const QString& group, const QString& key,
                                   const std::optional<QString>& value) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in a newline splits into a last empty line; it is put back at the end.
    const bool endedInNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (endedInNewline)
        lines.removeLast();
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    int groupStart = -1;
    int groupEnd = static_cast<int>(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (!isGroupHeader(lines[i]))
            continue;
        if (groupStart >= 0) {
            groupEnd = i;
            break;
        }
        if (lines[i].trimmed() == header)
            groupStart = i;
    }
    if (groupStart < 0) {
        if (value) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(header);
            lines.append(key + QLatin1Char('=') + *value);
        }
    } else {
        int found = -1;
        for (int i = groupEnd - 1; i > groupStart; --i) {
            if (!isKeyLine(lines[i], key))
                continue;
            if (found < 0 && value) {
                found = i;
            } else {
                lines.removeAt(i);
                // The line kept is after this one: it moves up with it.
                if (found > i)
                    --found;
            }
        }
        if (value && found >= 0) {
            lines[found] = key + QLatin1Char('=') + *value;
        } else if (value) {
            // After the group's last key, before the blank lines that part it from the next.
            int at = groupEnd;
            while (at - 1 > groupStart && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, key + QLatin1Char('=') + *value);
        }
    }
    QString result = lines.join(QLatin1Char('\n'));
    if (endedInNewline && !lines.isEmpty())
        result += QLatin1Char('\n');
    return result;
}

std::optional<QString> KWinQuickTiling::valueOf(const QString& text, const QString& group,
                                                const QString& key) {
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    std::optional<QString> value;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (isGroupHeader(line))
            inGroup = line.trimmed() == header;
        else if (inGroup && isKeyLine(line, key))
            value = line.section(QLatin1Char('='), 1).trimmed();
    }
    return value;
}

Expected<Done> KWinQuickTiling::turnOff() {
    Expected<QString> text = readText(m_files.kwinrc);
    if (!text)
        return text.error();
    if (!QFile::exists(m_files.record)) {
        QJsonObject kept;
        for (const QString& key : kKeys) {
            const std::optional<QString> value = valueOf(text.value(), kGroup, key);
            kept.insert(key, value ? QJsonValue(*value) : QJsonValue());
        }
        if (Expected<Done> written =
                writeText(m_files.record, QJsonDocument(kept).toJson(QJsonDocument::Compact));
            !written)
            return written.error();
        m_trace.write("kwin: kept the user's quick tiling in " + m_files.record.toStdString());
    } else {
        m_trace.write("kwin: the user's quick tiling is still kept from an earlier run");
    }
    QString edited = text.value();
    for (const QString& key : kKeys)
        edited = withValue(edited, kGroup, key, QStringLiteral("false"));
    if (edited != text.value()) {
        if (Expected<Done> written = writeText(m_files.kwinrc, edited.toUtf8()); !written)
            return written.error();
        m_reconfigure();
    }
    m_trace.write("kwin: KWin's quick tiling is off while Paneforge snaps drags");
    return Done{};
}

Expected<Done> KWinQuickTiling::restore() {
    Expected<QString> record = readText(m_files.record);
    if (!record)
        return record.error();
    if (!QFile::exists(m_files.record))
        return Done{};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(record.value().toUtf8(), &parseError);
    if (!document.isObject()) {
        // A record that cannot be read holds nothing to give back: KWin's defaults are.
        m_trace.write("kwin: unreadable record " + m_files.record.toStdString() + " (" +
                      parseError.errorString().toStdString() + "); KWin's defaults restored");
    }
    Expected<QString> text = readText(m_files.kwinrc);
    if (!text)
        return text.error();
    QString edited = text.value();
    for (const QString& key : kKeys) {
        const QJsonValue kept = document.object().value(key);
        edited =
            withValue(edited, kGroup, key,
                      kept.isString() ? std::optional<QString>(kept.toString()) : std::nullopt);
    }
    if (edited != text.value()) {
        if (Expected<Done> written = writeText(m_files.kwinrc, edited.toUtf8()); !written)
            return written.error();
        m_reconfigure();
    }
    if (!QFile::remove(m_files.record))
        return Error{"cannot remove " + m_files.record.toStdString()};
    m_trace.write("kwin: the user's quick tiling is restored");
    return Done{};
}
