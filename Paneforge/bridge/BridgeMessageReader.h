// BridgeMessageReader: the one reader of what an agent sends: a call's message (size, JSON,
// protocol version) and each value in it (rectangles, points, whole numbers, strings, lists,
// screens, windows), checked against the protocol's limits. What it cannot read is refused with
// the reason, never turned into 0 or cut. Keeps no state; decides nothing about windows.
#pragma once

#include "bridge/AgentScreen.h"
#include "bridge/AgentWindowReport.h"
#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/PointerLocator.h"
#include "logic/support/Expected.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <string>
#include <utility>

class BridgeMessageReader {
public:
    // The reply's error for a message over the size limit.
    static constexpr const char* kTooLong = "message too long";

    // One call's argument: at most kMaxMessageBytes of UTF-8 (checked before it is parsed), one
    // JSON object, of this protocol's version. Errors: kTooLong, "not a JSON object",
    // "unsupported protocol".
    static Expected<QJsonObject> message(const QString& text);

    // object[key] as a rectangle: four whole numbers, x and y within +-kMaxCoordinate, width
    // and height within [0, kMaxCoordinate].
    static Expected<RootBox> box(const QJsonObject& object, const char* key);
    // The same, absent or null giving none.
    static Expected<std::optional<RootBox>> optionalBox(const QJsonObject& object, const char* key);
    // object[key] as a point {x, y}, each within +-kMaxCoordinate.
    static Expected<std::pair<long, long>> point(const QJsonObject& object, const char* key);
    // object[key] as a whole number within [low, high].
    static Expected<long> integer(const QJsonObject& object, const char* key, long low, long high);
    // object[key] as a string of at most kMaxStringBytes; absent, null or not a string reads
    // as empty (as the agents leave out what they do not know).
    static Expected<std::string> text(const QJsonObject& object, const char* key);
    // object[key] as a window id; absent, null or empty gives none.
    static Expected<std::optional<std::string>> optionalId(const QJsonObject& object,
                                                           const char* key);
    // object[key] as the drag modifiers {shift, ctrl} (booleans; one left out is not held);
    // absent or null gives none: the agent cannot read them.
    static Expected<std::optional<DragModifiers>> optionalModifiers(const QJsonObject& object,
                                                                    const char* key);
    // object[key] as a list of at most cap entries; absent or null reads as empty.
    static Expected<QJsonArray> list(const QJsonObject& object, const char* key, int cap);

    // One entry of a list of screens or of windows.
    static Expected<AgentScreen> screen(const QJsonValue& value);
    static Expected<AgentWindowReport> window(const QJsonValue& value);

private:
    static Expected<long> number(const QJsonValue& value, const std::string& name, long low,
                                 long high);
};
