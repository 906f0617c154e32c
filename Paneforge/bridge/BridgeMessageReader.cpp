// BridgeMessageReader: every number the agent sends is checked for being whole and in range
// before it becomes an integer: a cast of a double out of range, or a sum past 64 bits, is
// undefined behaviour, and 0 for what could not be read would be a window moved to the corner.
#include "bridge/BridgeMessageReader.h"

#include "bridge/BridgeProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <cstdio>

namespace {

using BridgeProtocol::kMaxCoordinate;

// A number as a trace line shows it: bounded in length whatever its size.
std::string shown(double number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", number);
    return buffer;
}

std::string range(long low, long high) {
    return "[" + std::to_string(low) + ", " + std::to_string(high) + "]";
}

// The UTF-8 length of text, or more than the limit when it surely exceeds it (every UTF-16 unit
// is at least one byte), without converting megabytes to find out.
qsizetype utf8Bytes(const QString& text, qsizetype limit) {
    if (text.size() > limit)
        return text.size();
    return text.toUtf8().size();
}

} // namespace

Expected<QJsonObject> BridgeMessageReader::message(const QString& text) {
    if (utf8Bytes(text, BridgeProtocol::kMaxMessageBytes) > BridgeProtocol::kMaxMessageBytes)
        return Error{kTooLong};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Error{"not a JSON object"};
    QJsonObject object = document.object();
    if (object.value(QStringLiteral("protocol")).toInt(-1) != BridgeProtocol::kVersion)
        return Error{"unsupported protocol"};
    return object;
}

Expected<long> BridgeMessageReader::number(const QJsonValue& value, const std::string& name,
                                           long low, long high) {
    if (!value.isDouble())
        return Error{name + " is not a number"};
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return Error{name + " is " + shown(number) + ", not a whole number"};
    if (number < static_cast<double>(low) || number > static_cast<double>(high))
        return Error{name + " is " + shown(number) + ", not within " + range(low, high)};
    return static_cast<long>(number);
}

Expected<long> BridgeMessageReader::integer(const QJsonObject& object, const char* key, long low,
                                            long high) {
    return number(object.value(QLatin1String(key)), key, low, high);
}

Expected<RootBox> BridgeMessageReader::box(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isObject())
        return Error{std::string(key) + " is not a rectangle"};
    const QJsonObject rect = value.toObject();
    const std::string prefix = std::string(key) + ".";
    RootBox box;
    const struct {
        const char* name;
        long RootBox::*field;
        long low;
    } fields[] = {{"x", &RootBox::x, -kMaxCoordinate},
                  {"y", &RootBox::y, -kMaxCoordinate},
                  {"width", &RootBox::width, 0},
                  {"height", &RootBox::height, 0}};
    for (const auto& field : fields) {
        const Expected<long> read = number(rect.value(QLatin1String(field.name)),
                                           prefix + field.name, field.low, kMaxCoordinate);
        if (!read)
            return read.error();
        box.*field.field = read.value();
    }
    return box;
}

Expected<std::optional<RootBox>> BridgeMessageReader::optionalBox(const QJsonObject& object,
                                                                  const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::optional<RootBox>{};
    const Expected<RootBox> read = box(object, key);
    if (!read)
        return read.error();
    return std::optional<RootBox>{read.value()};
}

Expected<std::optional<DragModifiers>>
BridgeMessageReader::optionalModifiers(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::optional<DragModifiers>{};
    if (!value.isObject())
        return Error{std::string(key) + " is not an object"};
    const QJsonObject modifiers = value.toObject();
    DragModifiers held;
    for (auto [name, flag] : {std::pair{"shift", &held.shift}, std::pair{"ctrl", &held.ctrl}}) {
        const QJsonValue entry = modifiers.value(QLatin1String(name));
        if (entry.isUndefined() || entry.isNull())
            continue;
        if (!entry.isBool())
            return Error{std::string(key) + "." + name + " is not true or false"};
        *flag = entry.toBool();
    }
    return std::optional<DragModifiers>{held};
}

Expected<std::pair<long, long>> BridgeMessageReader::point(const QJsonObject& object,
                                                           const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isObject())
        return Error{std::string(key) + " is not a point"};
    const QJsonObject point = value.toObject();
    const Expected<long> x = number(point.value(QLatin1String("x")), std::string(key) + ".x",
                                    -kMaxCoordinate, kMaxCoordinate);
    if (!x)
        return x.error();
    const Expected<long> y = number(point.value(QLatin1String("y")), std::string(key) + ".y",
                                    -kMaxCoordinate, kMaxCoordinate);
    if (!y)
        return y.error();
    return std::pair{x.value(), y.value()};
}

Expected<std::string> BridgeMessageReader::text(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::string();
    const QString string = value.toString();
    if (utf8Bytes(string, BridgeProtocol::kMaxStringBytes) > BridgeProtocol::kMaxStringBytes)
        return Error{std::string(key) + " is longer than " +
                     std::to_string(BridgeProtocol::kMaxStringBytes) + " bytes"};
    return string.toStdString();
}

Expected<std::optional<std::string>> BridgeMessageReader::optionalId(const QJsonObject& object,
                                                                     const char* key) {
    const Expected<std::string> id = text(object, key);
    if (!id)
        return id.error();
    if (id.value().empty())
        return std::optional<std::string>{};
    return std::optional<std::string>{id.value()};
}

Expected<QJsonArray> BridgeMessageReader::list(const QJsonObject& object, const char* key,
                                               int cap) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QJsonArray();
    if (!value.isArray())
        return Error{std::string(key) + " is not a list"};
    QJsonArray array = value.toArray();
    if (array.size() > cap)
        return Error{std::string(key) + " has " + std::to_string(array.size()) +
                     " entries, more than " + std::to_string(cap)};
    return array;
}

Expected<AgentScreen> BridgeMessageReader::screen(const QJsonValue& value) {
    if (!value.isObject())
        return Error{"not a screen"};
    const QJsonObject screen = value.toObject();
    Expected<std::string> name = text(screen, "name");
    if (!name)
        return name.error();
    const Expected<RootBox> frame = box(screen, "frame");
    if (!frame)
        return frame.error();
    const Expected<RootBox> workArea = box(screen, "workArea");
    if (!workArea)
        return workArea.error();
    AgentScreen read{std::move(name.value()), frame.value(), workArea.value()};
    for (auto [key, field] :
         {std::pair{"connector", &AgentScreen::connector}, std::pair{"make", &AgentScreen::make},
          std::pair{"model", &AgentScreen::model}, std::pair{"serial", &AgentScreen::serial}}) {
        Expected<std::string> value = text(screen, key);
        if (!value)
            return value.error();
        read.*field = std::move(value.value());
    }
    return read;
}

Expected<AgentWindowReport> BridgeMessageReader::window(const QJsonValue& value) {
    if (!value.isObject())
        return Error{"not a window"};
    const QJsonObject window = value.toObject();
    AgentWindowReport report;
    Expected<std::string> id = text(window, "id");
    if (!id)
        return id.error();
    if (id.value().empty())
        return Error{"a window without an id"};
    report.id = std::move(id.value());
    Expected<std::string> title = text(window, "title");
    if (!title)
        return title.error();
    report.title = std::move(title.value());
    Expected<std::string> app = text(window, "app");
    if (!app)
        return app.error();
    report.app = std::move(app.value());
    // 0 where the compositor does not know it (some Xwayland clients).
    if (window.contains(QStringLiteral("pid"))) {
        const Expected<long> pid = integer(window, "pid", 0, 0x7fffffff);
        if (!pid)
            return pid.error();
        report.pid = pid.value();
    }
    const Expected<std::optional<RootBox>> frame = optionalBox(window, "frame");
    if (!frame)
        return frame.error();
    report.frame = frame.value();
    report.minimized = window.value(QStringLiteral("minimized")).toBool();
    return report;
}
