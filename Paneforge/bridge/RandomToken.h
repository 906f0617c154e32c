// RandomToken: secrets of the bridge (a session's token, a run's agent nonce) as 128 bits from the
// system's entropy source in hex, so that a caller who was not told one cannot guess it.
#pragma once

#include <QString>

namespace RandomToken {

QString make();

} // namespace RandomToken
