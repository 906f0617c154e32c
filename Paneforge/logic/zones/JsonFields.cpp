// JsonFields: type checks before every get, so nlohmann's type errors never throw.
#include "logic/zones/JsonFields.h"

#include <cstdint>
#include <limits>

namespace {

// Reads single fields out of parsed JSON and turns each problem into an Error whose wording
// finishes a sentence, such as: it has no "rows". The field readers share memberOf for the lookup,
// then check the type, and only then call get. cellMap builds on array, and layoutLabel on text
// and cleanName. Callers run sizeFault before parse, so an oversized text is turned away while it
// is still plain bytes.
std::string missingField(std::string_view field) {
    return "it has no \"" + std::string(field) + "\"";
}
std::string wrongTypeOf(std::string_view field, std::string_view wanted) {
    return "its \"" + std::string(field) + "\" is not " + std::string(wanted);
}

// A value that is not an object gives the same nullptr as an absent field, so the readers report
// both as a missing field. The pointer refers into object and is good only as long as that stays
// alive and unchanged.
const nlohmann::json* memberOf(const nlohmann::json& object, std::string_view field) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(field);
    return it == object.end() ? nullptr : &*it;
}

// A value quoted in a fault line, cut short: the line must stay one short line.
std::string quotedValue(const nlohmann::json& value) {
    // The dump is pure ASCII (third argument), so the cut below cannot split a character. The
    // replace handler keeps invalid UTF-8 in the value from throwing.
    std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

} // namespace

namespace JsonFields {

Expected<nlohmann::json> parse(std::string_view text) {
    // With exceptions turned off, a failed parse gives a discarded value, which has to be tested
    // before the document is used.
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        return Error{"it is not JSON (truncated or damaged)"};
    return document;
}

Expected<double> number(const nlohmann::json& object, std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return Error{missingField(field)};
    // Whole numbers pass as well: 3 and 3.0 both come back as 3.0.
    if (!value->is_number())
        return Error{wrongTypeOf(field, "a number")};
    return value->get<double>();
}

Expected<std::int64_t> integer(const nlohmann::json& object, std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return Error{missingField(field)};
    // Must come before the next check, since is_number_integer also accepts unsigned values.
    // Without it 9223372036854775808, one past the largest int64, would come back as a negative
    // number.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Error{wrongTypeOf(field, "a usable whole number")};
    // A number written with a fraction part is refused even when it is whole: 3 passes, 3.0 does
    // not.
    if (!value->is_number_integer())
        return Error{wrongTypeOf(field, "a whole number")};
    return value->get<std::int64_t>();
}

Expected<std::string> text(const nlohmann::json& object, std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return Error{missingField(field)};
    if (!value->is_string())
        return Error{wrongTypeOf(field, "text")};
    return value->get<std::string>();
}

Expected<std::optional<bool>> optionalBoolean(const nlohmann::json& object,
                                              std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return std::optional<bool>();
    // An explicit null counts as present, so it is a fault and not the same as leaving the field
    // out.
    if (!value->is_boolean())
        return Error{wrongTypeOf(field, "true or false")};
    return std::optional<bool>(value->get<bool>());
}

Expected<std::vector<double>> numbers(const nlohmann::json& object, std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return Error{missingField(field)};
    if (!value->is_array())
        return Error{wrongTypeOf(field, "a list of numbers")};
    std::vector<double> result;
    for (const nlohmann::json& item : *value) {
        // One bad item fails the whole list, so a result never has fewer numbers than the file. An
        // empty list passes.
        if (!item.is_number())
            return Error{wrongTypeOf(field, "a list of numbers")};
        result.push_back(item.get<double>());
    }
    return result;
}

// Returns a pointer into object, not a copy: the document must outlive every use of it.
Expected<const nlohmann::json*> array(const nlohmann::json& object, std::string_view field) {
    const nlohmann::json* value = memberOf(object, field);
    if (!value)
        return Error{missingField(field)};
    if (!value->is_array())
        return Error{wrongTypeOf(field, "a list")};
    return value;
}

Expected<std::vector<std::vector<std::size_t>>> cellMap(const nlohmann::json& object,
                                                        std::string_view field) {
    auto rows = array(object, field);
    if (!rows)
        return rows.error();
    std::vector<std::vector<std::size_t>> map;
    for (const nlohmann::json& row : *rows.value()) {
        if (!row.is_array())
            return Error{wrongTypeOf(field, "a list of rows")};
        std::vector<std::size_t> cells;
        // Accepts 0 to 65535. An unsigned value too large for int64 turns negative in get and is
        // caught by the check below zero. Rows may differ in length here; only the cells
        // themselves are checked.
        for (const nlohmann::json& cell : row) {
            // Numbers past the zone limit are refused here, before anything is sized by them.
            if (!cell.is_number_integer() || cell.get<std::int64_t>() < 0 ||
                cell.get<std::int64_t>() >= 1 << 16)
                return Error{"its \"" + std::string(field) + "\" holds " + quotedValue(cell) +
                             ", not a zone number"};
            cells.push_back(static_cast<std::size_t>(cell.get<std::int64_t>()));
        }
        map.push_back(std::move(cells));
    }
    return map;
}

std::optional<std::string> sizeFault(std::string_view text) {
    // A text of exactly 1048576 bytes still passes.
    if (text.size() <= kMaxFileSize)
        return std::nullopt;
    return "the file: it is too large to be layouts (" + std::to_string(text.size()) +
           " bytes; at most " + std::to_string(kMaxFileSize) + ")";
}

std::string cleanName(std::string_view name) {
    std::string clean;
    // The cast matters where char is signed: bytes of UTF-8 characters would be negative there,
    // fall below 0x20 and turn into spaces.
    for (char c : name.substr(0, kMaxNameLength))
        clean += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    // A cut may split a UTF-8 sequence: drop the partial character, or dump() would refuse it.
    std::size_t end = clean.size();
    // Steps back over trailing continuation bytes (10xxxxxx) to just after the last lead byte.
    // Example: 199 ASCII letters and a two-byte character are cut to 200 bytes, so the last byte
    // is the lead 0xc3. start stays 200, the character needs 2 bytes and has 1, and the name
    // shrinks to 199.
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(clean[start - 1]) & 0xc0) == 0x80)
        --start;
    if (start > 0) {
        const unsigned char lead = static_cast<unsigned char>(clean[start - 1]);
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        if (lead >= 0xc0 && end - (start - 1) < length)
            clean.resize(start - 1);
    }
    // Trimming comes last, because replaced control characters can leave spaces at either end. A
    // name of nothing but spaces becomes empty, which layoutLabel takes as no name.
    const auto first = clean.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

std::string layoutLabel(const nlohmann::json& layout, std::string_view nameField,
                        std::size_t index) {
    // A layout that is no object, or whose name is missing or not text, falls through to its
    // place, counted from 1: index 0 gives "layout 1".
    if (auto name = text(layout, nameField); name && !cleanName(name.value()).empty())
        return "layout \"" + cleanName(name.value()) + "\"";
    return "layout " + std::to_string(index + 1);
}

} // namespace JsonFields
