// Writing and reading listing cursors.
#include "plan_action/cursor.h"

#include "core/unicode_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>

namespace varelix::plan_action {

namespace {

// Takes both letter cases, although write_cursor emits only lower case. A result of -1 marks a
// character that is no hex digit; read_cursor tests for it before it combines any digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The whole UTF-8 character starting at byte `at` (the text came out of parsed JSON).
std::string_view character_at(std::string_view text, size_t at) {
    // Where char is signed, a byte such as 0xC3 would be negative, pass the test below 0x80 and be
    // cut to one byte.
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte alone decides the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives
    // 4. `at` must therefore be the start of a character, which holds for the first bad character
    // in read_cursor because only ASCII hex digits come before it.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.substr(at, length);
}

PlanActionError json_fault(std::string const& reason, std::string_view text) {
    // Semantic faults are placed after the whole document, as a streaming reader finds them.
    return plan_action_error(Fault::CursorJson, fmt::format("{} at line 1 column {}", reason, text.size()));
}

// Finds the three fields as pointers into `value`, by name in an object or by position in an
// array, then runs the same checks on either form. The pointers own nothing, so `value` has to
// outlive the call.
std::expected<Cursor, PlanActionError> cursor_from_json(nlohmann::json const& value, std::string_view text) {
    nlohmann::json const* sort = nullptr;
    nlohmann::json const* last_sort_value = nullptr;
    nlohmann::json const* last_id = nullptr;
    if (value.is_object()) {
        auto member = [&](char const* name) -> nlohmann::json const* {
            auto it = value.find(name);
            // Null means the member is absent. A member that is present with JSON null gives a
            // valid pointer, so for `sort` and `last_id` it fails the type check instead of the
            // missing-field check.
            return it == value.end() ? nullptr : &*it;
        };
        sort = member("sort");
        last_sort_value = member("last_sort_value");
        last_id = member("last_id");
    } else if (value.is_array()) {
        // The exact length makes all three element accesses valid; the missing-field checks below
        // can then only fire for an object.
        if (value.size() != 3)
            return std::unexpected(
                json_fault(fmt::format("invalid length {}, expected struct Cursor with 3 elements", value.size()), text));
        sort = &value[0];
        last_sort_value = &value[1];
        last_id = &value[2];
    } else {
        return std::unexpected(json_fault("invalid type, expected struct Cursor", text));
    }
    if (!sort)
        return std::unexpected(json_fault("missing field `sort`", text));
    if (!last_sort_value)
        return std::unexpected(json_fault("missing field `last_sort_value`", text));
    if (!last_id)
        return std::unexpected(json_fault("missing field `last_id`", text));
    if (!sort->is_string())
        return std::unexpected(json_fault("invalid type for `sort`, expected a string", text));
    auto sort_value = sort_from_name(sort->get<std::string>());
    if (!sort_value)
        return std::unexpected(json_fault(
            fmt::format("unknown variant `{}`, expected one of `priority_desc`, `due_date_asc`, `created_at_desc`, "
                        "`updated_at_desc`",
                        sort->get<std::string>()),
            text));
    if (!last_id->is_string())
        return std::unexpected(json_fault("invalid type for `last_id`, expected a string", text));
    Cursor cursor;
    cursor.sort = *sort_value;
    cursor.last_id = last_id->get<std::string>();
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    // 9223372036854775807 is kept, 9223372036854775808 becomes 0, and a negative number takes the
    // second branch. A fraction, string or null matches neither and leaves the default 0.
    if (last_sort_value->is_number_unsigned()) {
        auto n = last_sort_value->get<uint64_t>();
        cursor.last_sort_value = n <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(n) : 0;
    } else if (last_sort_value->is_number_integer()) {
        cursor.last_sort_value = last_sort_value->get<int64_t>();
    }
    return cursor;
}

} // namespace

std::string write_cursor(Cursor const& cursor) {
    nlohmann::ordered_json object;
    object["sort"] = std::string(sort_name(cursor.sort));
    object["last_sort_value"] = cursor.last_sort_value;
    object["last_id"] = cursor.last_id;
    // With the replace handler, invalid UTF-8 in last_id turns into U+FFFD; the default handler
    // would throw, and nothing here catches.
    auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string hex;
    hex.reserve(text.size() * 2);
    for (unsigned char byte : text)
        hex += fmt::format("{:02x}", byte);
    return hex;
}

std::expected<Cursor, PlanActionError> read_cursor(std::string_view text) {
    // Besides rejecting the text, this guarantees that text[i + 1] exists in the pairwise loop
    // below.
    if (text.size() % 2 != 0)
        return std::unexpected(plan_action_error(Fault::CursorHex, "Odd number of digits"));
    for (size_t i = 0; i < text.size(); ++i)
        if (hex_digit(text[i]) < 0)
            return std::unexpected(plan_action_error(
                Fault::CursorHex, fmt::format("Invalid character '{}' at position {}", character_at(text, i), i)));
    std::string bytes;
    bytes.reserve(text.size() / 2);
    // Each pair becomes one byte: "7b" is 7 * 16 + 11 = 123, the opening brace.
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<char>(hex_digit(text[i]) * 16 + hex_digit(text[i + 1])));
    if (!is_valid_utf8(bytes))
        return std::unexpected(plan_action_error(Fault::CursorUtf8, "invalid utf-8 sequence"));
    nlohmann::json value;
    // parse reports malformed input by throwing; the catch turns that into a returned error, so
    // callers deal with one error path.
    try {
        value = nlohmann::json::parse(bytes);
    } catch (nlohmann::json::exception const& e) {
        return std::unexpected(plan_action_error(Fault::CursorJson, e.what()));
    }
    return cursor_from_json(value, bytes);
}

} // namespace varelix::plan_action
