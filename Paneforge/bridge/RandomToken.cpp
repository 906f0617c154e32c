// RandomToken: 128 random bits in hex; see the header.
#include "bridge/RandomToken.h"

#include <QRandomGenerator>
#include <array>

namespace RandomToken {

QString make() {
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    for (quint32 word : words)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace RandomToken
