// QtMachineIdentity: the same id as `systemd-id128 machine-id --app-specific=b6ebe27f...`.
#include "ui/adapters/QtMachineIdentity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

namespace {

// Paneforge's application id; changing it changes every installation's device id.
constexpr const char* kApplicationId = "b6ebe27f87ad4107b03f2bc26106f5ec";

} // namespace

namespace QtMachineIdentity {

std::optional<std::string> applicationSpecificId(const std::filesystem::path& machineIdFile) {
    QFile file(QString::fromStdString(machineIdFile.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(64).trimmed();
    if (text.size() != 32)
        return std::nullopt;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    const QByteArray machineId = QByteArray::fromHex(text);
    if (machineId == QByteArray(16, '\0'))
        return std::nullopt;

    QByteArray id = QMessageAuthenticationCode::hash(QByteArray::fromHex(kApplicationId), machineId,
                                                     QCryptographicHash::Sha256)
                        .left(16);
    id[6] = static_cast<char>((id[6] & 0x0F) | 0x40);
    id[8] = static_cast<char>((id[8] & 0x3F) | 0x80);
    const QByteArray hex = id.toHex().toUpper();
    return (hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) +
            '-' + hex.mid(20, 12))
        .toStdString();
}

} // namespace QtMachineIdentity
